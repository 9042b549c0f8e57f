/*
 * Turns the command line and the value of $XSCREENSAVER_WINDOW into one RunOptions, or into a
 * help, version or error result for the caller to print. ParseOptions walks the arguments once;
 * OptionValue finds an option's value in either spelling, and the Read functions check its text
 * and range. The environment's window and the autopilot's default are settled after the walk,
 * because both depend on the final mode.
 */
#include "linux/options.h"
#include "linux/scale.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The 1 to 8 given for --scale repeats MAX_SCALE by hand, so the two must change together.
const char USAGE_TEXT[] =
    "Usage: undarel [MODE] [--auto | --no-auto] [--seed N] [--scale N]\n"
    "The Undarel wave toy. Modes:\n"
    "  (none)            full screen on the current display\n"
    "  --window WxH      in a resizable window of W x H pixels\n"
    "  -root, --root     as an XScreenSaver hack: in $XSCREENSAVER_WINDOW, else the root window\n"
    "  -window-id ID     in the X window ID (decimal or 0x hex), also beside -root (as\n"
    "                    XScreenSaver's preview runs it); $XSCREENSAVER_WINDOW alone does the same\n"
    "  --auto            a brush that wanders by itself until the first press (the default\n"
    "                    in the XScreenSaver modes); --no-auto turns it off\n"
    "  --seed N          the autopilot's path (default: a new one each run)\n"
    "  --scale N         the toy at 1/N of the window's size, each pixel an N x N block\n"
    "                    (1 to 8; default: from the display's DPI, 1 at 96 DPI)\n"
    "  --help            this text; --version the program's version\n"
    "Keys: Enter/' colours, Space dots, 1-4 brush size, 7-0 brush force, F1 help, Esc exit;\n"
    "hold the left mouse button to push the strings.\n";

static const long MAX_SIDE = 16384;

// A whole decimal number in [1, MAX_SIDE] followed by `end`.
static const char* ReadSide(const char* s, int* side, char end) {
    // The loop stops once v passes MAX_SIDE, so a long run of digits cannot overflow it: 99999x5
    // leaves v at 99999, which the range test below refuses.
    long v = 0;
    const char* p = s;
    while (*p >= '0' && *p <= '9' && v <= MAX_SIDE) v = v * 10 + (*p++ - '0');
    if (p == s || *p != end || v < 1 || v > MAX_SIDE) return nullptr;
    *side = (int)v;
    return p;
}

// For 640x480 the first call returns the position of the x, and the height is read from the
// character after it to the end of the string.
static int ReadSize(const char* s, int* width, int* height) {
    const char* p = ReadSide(s, width, 'x');
    return p && ReadSide(p + 1, height, '\0');
}

// Decimal, or hexadecimal after 0x, as X window ids are written; never 0.
static int ReadWindowId(const char* s, unsigned long* id) {
    if (!s || !*s || *s == '-' || *s == '+' || *s == ' ') return 0;
    char* end = nullptr;
    // Base 0 lets the 0x prefix choose hexadecimal: 0x1a gives 26. A number too large for the type
    // comes back as its maximum, which the range test refuses.
    unsigned long long v = strtoull(s, &end, 0);
    if (*end || v == 0 || v > 0xFFFFFFFFull) return 0;
    *id = (unsigned long)v;
    return 1;
}

static int ReadSeed(const char* s, uint32_t* seed) {
    // Requiring a digit first keeps out signs and blanks, which strtoull would accept. Zero is a
    // valid seed, hence the separate seedGiven flag.
    if (!s || *s < '0' || *s > '9') return 0;
    char* end = nullptr;
    unsigned long long v = strtoull(s, &end, 10);
    if (*end || v > 0xFFFFFFFFull) return 0;
    *seed = (uint32_t)v;
    return 1;
}

static int ReadScale(const char* s, int* scale) {
    // A single digit is compared as a character, which works only while MAX_SCALE is below 10.
    // Zero is refused, so 0 in the options still means that no scale was given.
    if (!s || *s < '1' || *s > '0' + MAX_SCALE || s[1]) return 0;
    *scale = *s - '0';
    return 1;
}

// "--name VALUE" or "--name=VALUE": the value, or null when this is not the option.
static const char* OptionValue(const char* arg, const char* name, int argc, const char* const* argv, int* i,
                               int* missing) {
    size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0) return nullptr;
    if (arg[n] == '=') return arg + n + 1;
    // A longer option with the same beginning is no match: --window-id tested against --window has
    // '-' here.
    if (arg[n] != '\0') return nullptr;
    if (*i + 1 >= argc) {
        *missing = 1;
        return nullptr;
    }
    // Advancing the caller's index makes its loop skip the value. The next argument is taken
    // whatever it looks like, so in "--seed --auto" the seed reader gets --auto and refuses it.
    return argv[++*i];
}

ParseResult ParseOptions(int argc, const char* const* argv, const char* screensaverWindow,
                         RunOptions* o, char* error, size_t errorSize) {
    *o = RunOptions{RUN_FULL_SCREEN, 0, 0, 0, -1, 0, 0, 0};
    int modeSet = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        int missing = 0;
        const char* v;
        RunMode mode;
        if (!strcmp(a, "--help") || !strcmp(a, "-help") || !strcmp(a, "-h")) return PARSE_HELP;
        if (!strcmp(a, "--version") || !strcmp(a, "-version")) return PARSE_VERSION;
        if (!strcmp(a, "--auto") || !strcmp(a, "-auto")) {
            o->autopilot = 1;
            continue;
        }
        if (!strcmp(a, "--no-auto") || !strcmp(a, "-no-auto")) {
            o->autopilot = 0;
            continue;
        }
        // A null value with missing set means the option matched but stood last, so both must be
        // tested; the message then prints an empty text instead of a null pointer.
        if ((v = OptionValue(a, "--seed", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadSeed(v, &o->seed)) {
                snprintf(error, errorSize, "--seed wants a number from 0 to 4294967295, not '%s'",
                         missing ? "" : v);
                return PARSE_BAD;
            }
            o->seedGiven = 1;
            continue;
        }
        if ((v = OptionValue(a, "--scale", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadScale(v, &o->scale)) {
                snprintf(error, errorSize, "--scale wants a whole number from 1 to %d, not '%s'", MAX_SCALE,
                         missing ? "" : v);
                return PARSE_BAD;
            }
            continue;
        }
        if (!strcmp(a, "-root") || !strcmp(a, "--root")) {
            mode = RUN_ROOT;
        } else if ((v = OptionValue(a, "--window-id", argc, argv, &i, &missing)) || missing ||
                   (v = OptionValue(a, "-window-id", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadWindowId(v, &o->windowId)) {
                snprintf(error, errorSize, "-window-id wants an X window id (decimal or 0x hex), not '%s'",
                         missing ? "" : v);
                return PARSE_BAD;
            }
            mode = RUN_WINDOW_ID;
        } else if ((v = OptionValue(a, "--window", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadSize(v, &o->width, &o->height)) {
                snprintf(error, errorSize, "--window wants a size WIDTHxHEIGHT from 1x1 to %ldx%ld, not '%s'",
                         MAX_SIDE, MAX_SIDE, missing ? "" : v);
                return PARSE_BAD;
            }
            mode = RUN_WINDOW;
        } else {
            snprintf(error, errorSize, "unknown option '%s' (try --help)", a);
            return PARSE_BAD;
        }
        // -root with -window-id, in either order, is how XScreenSaver's
        // settings program runs a hack in its preview: the window named wins.
        const int together = (o->mode == RUN_ROOT && mode == RUN_WINDOW_ID) ||
                             (o->mode == RUN_WINDOW_ID && mode == RUN_ROOT);
        // Repeating the same mode is allowed, and its last value wins. modeSet is needed because
        // the initial RUN_FULL_SCREEN would otherwise count as an earlier choice and clash with
        // the first mode option.
        if (modeSet && o->mode != mode && !together) {
            snprintf(error, errorSize, "'%s' and an earlier mode option exclude each other", a);
            return PARSE_BAD;
        }
        if (!together || mode == RUN_WINDOW_ID) o->mode = mode;
        modeSet = 1;
    }
    // XScreenSaver names the window it made in the environment; the root
    // window serves only when there is none.
    if (screensaverWindow && (o->mode == RUN_ROOT || !modeSet)) {
        // With -root the mode stays RUN_ROOT and only windowId is filled in. After --window or
        // -window-id the variable is not even read, so a malformed one does no harm there.
        if (!ReadWindowId(screensaverWindow, &o->windowId)) {
            snprintf(error, errorSize, "XSCREENSAVER_WINDOW is no X window id: '%s'", screensaverWindow);
            return PARSE_BAD;
        }
        if (!modeSet) o->mode = RUN_WINDOW_ID;
    }
    // Still -1 only if neither --auto nor --no-auto was given; the mode must be final by now,
    // since the environment may just have changed it.
    if (o->autopilot < 0) o->autopilot = o->mode == RUN_ROOT || o->mode == RUN_WINDOW_ID;
    return PARSE_RUN;
}
