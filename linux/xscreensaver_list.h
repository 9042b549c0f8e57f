// The hack's line in the user's XScreenSaver list: the `programs:` resource
// of ~/.xscreensaver, one entry a line, each ending in "\n\" but the last, the
// way xscreensaver-settings writes it. The edits touch the hack's lines only,
// so that a removal after an addition gives the file back byte for byte.
#pragma once
#include <stddef.h>
#include <string>

enum ListEdit { LIST_CHANGED, LIST_UNCHANGED, LIST_REFUSED };

// The line added, first in the list.
extern const char HACK_ENTRY_LINE[];

// `text` with the hack's entry first in its programs: list; unchanged when an
// entry already runs undarel (enabled or not); refused, with a one-line
// reason in error, when the text has no such list or not in that form.
ListEdit AddToProgramsList(const std::string& text, std::string* result, char* error, size_t errorSize);
// `text` without the entries that run undarel.
ListEdit RemoveFromProgramsList(const std::string& text, std::string* result, char* error, size_t errorSize);
// A new ~/.xscreensaver from the system's defaults (the app-defaults file,
// whose list is `*programs:`): that list with the hack's entry first.
ListEdit ProgramsFileFromDefaults(const std::string& defaults, std::string* result, char* error, size_t errorSize);

// The whole command: edits home/.xscreensaver (made from defaultsPath when
// missing, for an addition), writing it anew through a rename. Prints what it
// did on stdout or why it refused on stderr, one line; returns the exit code.
int EditXScreenSaverList(int add, const char* home, const char* defaultsPath);
