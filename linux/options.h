// The command line of the Linux program: which window the toy draws into and
// whether the autopilot drives the brush. Platform-free, so that the tests
// can feed it any arguments.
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
};

enum ParseResult { PARSE_RUN, PARSE_HELP, PARSE_VERSION, PARSE_BAD };

// Reads argv[1..]; screensaverWindow is $XSCREENSAVER_WINDOW or null. On
// PARSE_BAD, error holds a one-line message (without the program's name).
ParseResult ParseOptions(int argc, const char* const* argv, const char* screensaverWindow,
                         RunOptions* options, char* error, size_t errorSize);

extern const char USAGE_TEXT[];
