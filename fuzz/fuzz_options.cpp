// The Linux program's command line, $XSCREENSAVER_WINDOW and the programs:
// list of ~/.xscreensaver, from any bytes. The first byte says whether the
// environment names a window; the rest, cut at its zero bytes, gives that
// value and the arguments, and as a whole the settings file's text. Beyond
// memory errors it checks what the program promises: a refusal is one line
// of printable text, what runs is in range, an addition is undone to the byte
// by a removal, and neither edit changes a list twice.
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "linux/options.h"
#include "linux/xscreensaver_list.h"

static void Check(bool promise) {
    if (!promise) abort();
}

static void CheckOneLine(const char* text) {
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) Check(*p >= 0x20 && *p != 0x7F);
}

static void CheckParse(const std::vector<std::string>& pieces, bool environment) {
    std::vector<const char*> argv = {"undarel"};
    for (size_t i = environment ? 1 : 0; i < pieces.size(); i++) argv.push_back(pieces[i].c_str());
    const char* window = environment && !pieces.empty() ? pieces[0].c_str() : nullptr;
    RunOptions o;
    char error[200];
    memset(error, 'x', sizeof error);
    const ParseResult r = ParseOptions((int)argv.size(), argv.data(), window, &o, error, sizeof error);
    if (r == PARSE_BAD) {
        Check(memchr(error, 0, sizeof error) != nullptr && error[0] != '\0');
        CheckOneLine(error);
    } else if (r == PARSE_RUN) {
        Check(o.mode >= RUN_FULL_SCREEN && o.mode <= RUN_WINDOW_ID);
        if (o.mode == RUN_WINDOW) Check(o.width >= 1 && o.width <= 16384 && o.height >= 1 && o.height <= 16384);
        if (o.mode == RUN_WINDOW_ID) Check(o.windowId >= 1 && o.windowId <= 0xFFFFFFFFul);
        Check(o.scale >= 0 && o.scale <= 8 && (o.autopilot == 0 || o.autopilot == 1));
    } else {
        Check(r >= PARSE_HELP && r <= PARSE_REMOVE_FROM_XSCREENSAVER);
    }
    for (const std::string& piece : pieces) {
        char shown[64];
        const size_t room = 1 + piece.size() % sizeof shown;
        shown[room - 1] = 'x';
        EscapeForMessage(piece.c_str(), shown, room);
        Check(memchr(shown, 0, room) != nullptr);
        CheckOneLine(shown);
    }
}

static void CheckListEdits(const std::string& text) {
    std::string added, removed, again;
    char error[256];
    const ListEdit add = AddToProgramsList(text, &added, error, sizeof error);
    const ListEdit remove = RemoveFromProgramsList(text, &removed, error, sizeof error);
    Check((add == LIST_REFUSED) == (remove == LIST_REFUSED));
    if (add == LIST_REFUSED) CheckOneLine(error);
    if (add == LIST_CHANGED) {
        Check(remove == LIST_UNCHANGED);
        Check(AddToProgramsList(added, &again, error, sizeof error) == LIST_UNCHANGED);
        Check(RemoveFromProgramsList(added, &again, error, sizeof error) == LIST_CHANGED && again == text);
    }
    if (remove == LIST_CHANGED) {
        Check(add == LIST_UNCHANGED);
        Check(RemoveFromProgramsList(removed, &again, error, sizeof error) == LIST_UNCHANGED);
    }
    std::string made;
    if (ProgramsFileFromDefaults(text, &made, error, sizeof error) == LIST_CHANGED)
        Check(AddToProgramsList(made, &again, error, sizeof error) == LIST_UNCHANGED);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool environment = data[0] & 1;
    const std::string rest((const char*)data + 1, size - 1);
    std::vector<std::string> pieces;
    for (size_t start = 0; start <= rest.size() && pieces.size() < 64;) {
        const size_t end = rest.find('\0', start);
        pieces.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    CheckParse(pieces, environment);
    CheckListEdits(rest);
    char usage[300];
    FormatUsage(usage, 1 + size % sizeof usage);
    return 0;
}
