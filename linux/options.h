// The command line of the Linux program: which window the toy draws into,
// whether the autopilot drives the brush, and the two edits of the user's
// XScreenSaver list. Platform-free, so that the tests can feed it any
// arguments.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum RunMode {
    RUN_FULL_SCREEN,  // no mode argument: full screen on the current display
    RUN_WINDOW,       // --window WxH: an ordinary resizable window
    RUN_ROOT,         // -root / --root: $XSCREENSAVER_WINDOW, else the root window
    RUN_WINDOW_ID,    // -window-id ID (with or without -root), or $XSCREENSAVER_WINDOW alone: that window
};

struct RunOptions {
    RunMode mode;
    int width, height;        // RUN_WINDOW
    unsigned long windowId;   // RUN_WINDOW_ID; RUN_ROOT when $XSCREENSAVER_WINDOW is set, else 0
    int autopilot;            // --auto / --no-auto; on by default where no input reaches the hack
    int seedGiven;
    uint32_t seed;
    int scale;                // --scale N: window pixels per pixel of the toy; 0: from the display's DPI
    int fps;                  // --fps: the frame rate in the window's lower left corner
};

enum ParseResult {
    PARSE_RUN,
    PARSE_HELP,
    PARSE_VERSION,
    PARSE_ADD_TO_XSCREENSAVER,
    PARSE_REMOVE_FROM_XSCREENSAVER,
    PARSE_BAD,
};

// Reads argv[1..]; screensaverWindow is $XSCREENSAVER_WINDOW or null. On
// PARSE_BAD, error holds a one-line message (without the program's name).
ParseResult ParseOptions(int argc, const char* const* argv, const char* screensaverWindow,
                         RunOptions* options, char* error, size_t errorSize);

// The options as --help, the manual page and the XScreenSaver settings file
// name them: one row each, in the order --help lists them.
struct OptionDoc {
    const char* names;    // its spellings, ", " between them: "-root, --root"
    const char* value;    // what follows it ("WxH", "N"), or ""
    const char* help;     // --help's lines, '\n' between them
    const char* setting;  // the argument the settings file passes for it, or null when it offers none
};

extern const OptionDoc OPTION_DOCS[];
extern const int OPTION_DOC_COUNT;

// --help's text, from the table; the length it needs (as snprintf).
size_t FormatUsage(char* out, size_t size);

// `text` for a one-line message: printable ASCII and whole UTF-8 characters
// past U+009F as they are, every other byte escaped (\n, \t, \r, \\, \xNN), cut
// with "..." where out has no room; always terminated.
void EscapeForMessage(const char* text, char* out, size_t outSize);
