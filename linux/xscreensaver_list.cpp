#include "linux/xscreensaver_list.h"
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "linux/options.h"

const char HACK_ENTRY_LINE[] = "\t\t\t\tundarel --root\t\t\t\t    \\n\\";
// The same entry as the only one of a list: the last line has no backslash.
static const char HACK_LAST_LINE[] = "\t\t\t\tundarel --root\t\t\t\t    \\n";
// What an addition puts after a header that had no entries.
static const char HEADER_CONTINUED[] = "\t\\";

// The text's lines, each without its line feed; the last one is empty when
// the text ends with a line feed.
static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

static std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

static int EndsWith(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

static int IsBlank(char c) { return c == ' ' || c == '\t'; }

// The list: its header line, and the lines of each entry (first and last,
// inclusive); an entry ends on a line whose text ends with "\n".
struct ProgramsList {
    size_t header;
    int continued;  // the header ends with a backslash: entries follow
    std::vector<size_t> firsts, lasts;
};

// Finds the list of `key` ("programs:" or "*programs:"), which must start a
// line, alone on it, and be the only one; a line after a backslash goes on
// the one before, so the key there is another resource's text.
static int FindList(const std::vector<std::string>& lines, const char* key, ProgramsList* list, char* error,
                    size_t errorSize) {
    const size_t keyLength = strlen(key);
    int found = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0 && EndsWith(lines[i - 1], "\\")) continue;
        if (lines[i].compare(0, keyLength, key) != 0) continue;
        if (found) {
            snprintf(error, errorSize, "has two %s lists (lines %zu and %zu)", key, list->header + 1, i + 1);
            return 0;
        }
        found = 1;
        list->header = i;
    }
    if (!found) {
        snprintf(error, errorSize, "has no %s list", key);
        return 0;
    }
    const std::string& h = lines[list->header];
    size_t p = keyLength;
    while (p < h.size() && IsBlank(h[p])) p++;
    list->continued = p + 1 == h.size() && h[p] == '\\';
    if (p != h.size() && !list->continued) {
        snprintf(error, errorSize, "has entries on the %s line itself (line %zu), not one a line", key,
                 list->header + 1);
        return 0;
    }
    list->firsts.clear();
    list->lasts.clear();
    if (!list->continued) return 1;
    size_t first = list->header + 1;
    for (size_t i = list->header + 1; i < lines.size(); i++) {
        const std::string& line = lines[i];
        const int more = EndsWith(line, "\\");
        if (!more || EndsWith(line, "\\n\\")) {
            list->firsts.push_back(first);
            list->lasts.push_back(i);
            first = i + 1;
        }
        if (!more) return 1;
    }
    snprintf(error, errorSize, "ends inside its %s list (a backslash on the last line)", key);
    return 0;
}

// Whether the entry starting on this line runs undarel: past the disabling
// "-", a visual ("GL:") and a quoted name, the command's first word, a path
// or not.
static int RunsUndarel(const std::string& line) {
    size_t p = 0, n = line.size();
    auto skipBlanks = [&] {
        while (p < n && IsBlank(line[p])) p++;
    };
    skipBlanks();
    if (p < n && line[p] == '-') p++, skipBlanks();
    size_t q = p;
    while (q < n && !IsBlank(line[q]) && line[q] != '"' && line[q] != '\\') q++;
    if (q > p && line[q - 1] == ':') p = q, skipBlanks();
    if (p < n && line[p] == '"') {
        const size_t close = line.find('"', p + 1);
        if (close == std::string::npos) return 0;
        p = close + 1;
        skipBlanks();
    }
    q = p;
    while (q < n && !IsBlank(line[q]) && line[q] != '\\') q++;
    std::string word = line.substr(p, q - p);
    const size_t slash = word.rfind('/');
    if (slash != std::string::npos) word.erase(0, slash + 1);
    return word == "undarel";
}

static int ListsUndarel(const std::vector<std::string>& lines, const ProgramsList& list) {
    for (size_t first : list.firsts)
        if (RunsUndarel(lines[first])) return 1;
    return 0;
}

static void InsertHackFirst(std::vector<std::string>& lines, const ProgramsList& list) {
    if (list.continued) {
        lines.insert(lines.begin() + (long)list.header + 1, HACK_ENTRY_LINE);
    } else {
        lines[list.header] += HEADER_CONTINUED;
        lines.insert(lines.begin() + (long)list.header + 1, HACK_LAST_LINE);
    }
}

ListEdit AddToProgramsList(const std::string& text, std::string* result, char* error, size_t errorSize) {
    std::vector<std::string> lines = SplitLines(text);
    ProgramsList list;
    if (!FindList(lines, "programs:", &list, error, errorSize)) return LIST_REFUSED;
    if (ListsUndarel(lines, list)) return LIST_UNCHANGED;
    InsertHackFirst(lines, list);
    *result = JoinLines(lines);
    return LIST_CHANGED;
}

ListEdit RemoveFromProgramsList(const std::string& text, std::string* result, char* error, size_t errorSize) {
    std::vector<std::string> lines = SplitLines(text);
    ProgramsList list;
    if (!FindList(lines, "programs:", &list, error, errorSize)) return LIST_REFUSED;
    if (!ListsUndarel(lines, list)) return LIST_UNCHANGED;
    // From the last entry up, so that the earlier lines keep their numbers.
    size_t kept = list.firsts.size();
    for (size_t e = list.firsts.size(); e-- > 0;) {
        if (!RunsUndarel(lines[list.firsts[e]])) continue;
        const int wasLast = e + 1 == kept;
        lines.erase(lines.begin() + (long)list.firsts[e], lines.begin() + (long)list.lasts[e] + 1);
        kept--;
        if (!wasLast) continue;
        // The line before now ends the list: without its backslash.
        std::string& before = lines[list.firsts[e] - 1];
        if (list.firsts[e] - 1 == list.header && EndsWith(before, HEADER_CONTINUED))
            before.erase(before.size() - strlen(HEADER_CONTINUED));
        else
            before.erase(before.size() - 1);
    }
    *result = JoinLines(lines);
    return LIST_CHANGED;
}

ListEdit ProgramsFileFromDefaults(const std::string& defaults, std::string* result, char* error, size_t errorSize) {
    std::vector<std::string> lines = SplitLines(defaults);
    ProgramsList list;
    if (!FindList(lines, "*programs:", &list, error, errorSize)) return LIST_REFUSED;
    const size_t end = list.continued ? list.lasts.empty() ? list.header : list.lasts.back() : list.header;
    std::vector<std::string> own(lines.begin() + (long)list.header, lines.begin() + (long)end + 1);
    own[0].erase(0, 1);  // "*programs:" as a user's file names it
    list.header = 0;
    InsertHackFirst(own, list);
    *result =
        "# XScreenSaver Preferences File\n"
        "# The system's list of hacks with undarel first, written by\n"
        "# undarel --add-to-xscreensaver; xscreensaver-settings adds the rest.\n\n" +
        JoinLines(own) + "\n";
    return LIST_CHANGED;
}

// A file of at most this size is read whole; larger is no settings file.
static const long MAX_FILE_BYTES = 4 << 20;

// 1 and the file's bytes; 0 with errno (ENOENT when missing, EFBIG when too large).
static int ReadWholeFile(const char* path, std::string* text) {
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    text->clear();
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        text->append(chunk, n);
        if ((long)text->size() > MAX_FILE_BYTES) {
            fclose(f);
            errno = EFBIG;
            return 0;
        }
    }
    const int failed = ferror(f);
    fclose(f);
    if (failed) errno = EIO;
    return !failed;
}

// The new bytes beside the file, then renamed over it: a failure leaves the
// file as it was. The mode is the old file's, else what the umask allows.
static int WriteWholeFile(const std::string& path, const std::string& text, int existed, mode_t mode) {
    std::string temporary = path + ".undarel-XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) return 0;
    if (!existed) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    size_t done = 0;
    int failure = fchmod(fd, mode & 07777) == 0 ? 0 : errno;
    while (!failure && done < text.size()) {
        const ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) failure = w < 0 ? errno : EIO;
        else done += (size_t)w;
    }
    if (!failure && fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && !failure) failure = errno;
    if (!failure && rename(temporary.c_str(), path.c_str()) == 0) return 1;
    if (!failure) failure = errno;
    unlink(temporary.c_str());
    errno = failure;
    return 0;
}

static std::string Shown(const std::string& s) {
    char out[PATH_MAX + 64];
    EscapeForMessage(s.c_str(), out, sizeof out);
    return out;
}

int EditXScreenSaverList(int add, const char* home, const char* defaultsPath) {
    if (!home || !*home) {
        fputs("undarel: HOME is not set: there is no ~/.xscreensaver to edit\n", stderr);
        return 1;
    }
    std::string path = std::string(home) + "/.xscreensaver";
    // A link is followed: the file it names is the one edited.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) path = resolved;
    const std::string shown = Shown(path);
    std::string text, result;
    char why[256] = "";
    struct stat st;
    const int existed = stat(path.c_str(), &st) == 0;
    ListEdit edit;
    if (ReadWholeFile(path.c_str(), &text)) {
        edit = add ? AddToProgramsList(text, &result, why, sizeof why)
                   : RemoveFromProgramsList(text, &result, why, sizeof why);
        if (edit == LIST_REFUSED) {
            fprintf(stderr, "undarel: %s %s, not the form xscreensaver-settings writes; nothing changed\n",
                    shown.c_str(), why);
            return 1;
        }
    } else if (errno != ENOENT || existed) {
        fprintf(stderr, "undarel: cannot read %s: %s\n", shown.c_str(), strerror(errno));
        return 1;
    } else if (!add) {
        printf("undarel: there is no %s: nothing to remove\n", shown.c_str());
        return 0;
    } else {
        std::string defaults;
        if (!ReadWholeFile(defaultsPath, &defaults)) {
            fprintf(stderr, "undarel: there is no %s, and XScreenSaver's defaults %s cannot be read (%s): "
                            "is XScreenSaver installed?\n",
                    shown.c_str(), Shown(defaultsPath).c_str(), strerror(errno));
            return 1;
        }
        if (ProgramsFileFromDefaults(defaults, &result, why, sizeof why) == LIST_REFUSED) {
            fprintf(stderr, "undarel: XScreenSaver's defaults %s %s; nothing written\n",
                    Shown(defaultsPath).c_str(), why);
            return 1;
        }
        edit = LIST_CHANGED;
    }
    if (edit == LIST_UNCHANGED) {
        printf(add ? "undarel: %s already lists undarel: nothing changed\n"
                   : "undarel: %s does not list undarel: nothing to remove\n",
               shown.c_str());
        return 0;
    }
    if (!WriteWholeFile(path, result, existed, existed ? st.st_mode : 0)) {
        fprintf(stderr, "undarel: cannot write %s: %s; nothing changed\n", shown.c_str(), strerror(errno));
        return 1;
    }
    // A settings program already open writes back the list it read at its
    // start, with its next change.
    if (add && !existed)
        printf("undarel: made %s from XScreenSaver's defaults, with \"undarel --root\" first in its programs: list"
               " (an open xscreensaver-settings sees it once started anew)\n",
               shown.c_str());
    else if (add)
        printf("undarel: added \"undarel --root\" to the programs: list of %s"
               " (an open xscreensaver-settings sees it once started anew)\n",
               shown.c_str());
    else
        printf("undarel: removed undarel from the programs: list of %s"
               " (an open xscreensaver-settings keeps it until started anew)\n",
               shown.c_str());
    return 0;
}
