#include "linux/options.h"
#include "linux/scale.h"
#include <stdio.h>
#include <string.h>

// The help column holds 60 characters a line.
const OptionDoc OPTION_DOCS[] = {
    {"--window", "WxH", "in a resizable window of W x H pixels", nullptr},
    {"-root, --root", "", "as an XScreenSaver hack: in $XSCREENSAVER_WINDOW, else in\nthe root window",
     "--root"},
    {"-window-id", "ID",
     "in the X window ID (decimal or 0x hex), also beside -root\n"
     "(as XScreenSaver's preview runs it); $XSCREENSAVER_WINDOW\n"
     "alone does the same",
     nullptr},
    {"--auto, --no-auto", "",
     "a brush that wanders by itself until the first press, or\n"
     "none (on by default in the XScreenSaver modes only)",
     "--no-auto"},
    {"--seed", "N", "the autopilot's path (default: a new one each run)", nullptr},
    {"--scale", "N",
     "the toy at 1/N of the window's size, each pixel an N x N\n"
     "block (1 to 8; default: from the display's DPI, 1 at 96)",
     "--scale"},
    {"--fps", "", "the frame rate in the lower left corner", "--fps"},
    {"--add-to-xscreensaver", "",
     "puts \"undarel --root\" in the programs: list of\n"
     "~/.xscreensaver (made from the system's list when it is\n"
     "missing), for xscreensaver-settings to offer",
     nullptr},
    {"--remove-from-xscreensaver", "", "takes it out of that list again", nullptr},
    {"--help", "", "this text", nullptr},
    {"--version", "", "the program's version", nullptr},
};
const int OPTION_DOC_COUNT = (int)(sizeof OPTION_DOCS / sizeof OPTION_DOCS[0]);

static const char USAGE_HEAD[] =
    "Usage: undarel [MODE] [--auto | --no-auto] [--seed N] [--scale N] [--fps]\n"
    "       undarel --add-to-xscreensaver | --remove-from-xscreensaver\n"
    "The Undarel wave toy; without a mode option, full screen on the current display.\n";
static const char USAGE_TAIL[] =
    "Keys: Enter/' colours, Space dots, 1-4 brush size, 7-0 brush force, F1 help,\n"
    "Esc exit; hold the left mouse button to push the strings.\n";
// Where the help column starts; a longer option puts its help on the next line.
static const int HELP_COLUMN = 20;

// Text appended to a bounded buffer; `length` counts what did not fit too.
struct TextOut {
    char* out;
    size_t size;
    size_t length;
};

static void Put(TextOut& t, const char* s, size_t n) {
    for (size_t i = 0; i < n; i++, t.length++)
        if (t.length + 1 < t.size) t.out[t.length] = s[i];
}

static void Put(TextOut& t, const char* s) { Put(t, s, strlen(s)); }

static void Spaces(TextOut& t, int n) {
    for (int i = 0; i < n; i++) Put(t, " ", 1);
}

size_t FormatUsage(char* out, size_t size) {
    TextOut t = {out, size, 0};
    Put(t, USAGE_HEAD);
    for (int i = 0; i < OPTION_DOC_COUNT; i++) {
        const OptionDoc& d = OPTION_DOCS[i];
        Put(t, "  ");
        Put(t, d.names);
        if (*d.value) Put(t, " "), Put(t, d.value);
        const int width = 2 + (int)strlen(d.names) + (*d.value ? 1 + (int)strlen(d.value) : 0);
        if (width < HELP_COLUMN - 1) Spaces(t, HELP_COLUMN - width);
        else Put(t, "\n"), Spaces(t, HELP_COLUMN);
        for (const char* p = d.help; *p; p++) {
            Put(t, p, 1);
            if (*p == '\n') Spaces(t, HELP_COLUMN);
        }
        Put(t, "\n");
    }
    Put(t, USAGE_TAIL);
    if (size) out[t.length < size ? t.length : size - 1] = '\0';
    return t.length;
}

// The length of the UTF-8 character at s when it is whole, shortest-form, no
// surrogate and past U+009F (the C1 controls stay escaped); else 0.
static int ShownCharacterLength(const unsigned char* s) {
    int n;
    uint32_t c;
    if (s[0] >= 0xC2 && s[0] <= 0xDF) n = 2, c = s[0] & 0x1Fu;
    else if (s[0] >= 0xE0 && s[0] <= 0xEF) n = 3, c = s[0] & 0x0Fu;
    else if (s[0] >= 0xF0 && s[0] <= 0xF4) n = 4, c = s[0] & 0x07u;
    else return 0;
    for (int i = 1; i < n; i++) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = c << 6 | (s[i] & 0x3Fu);
    }
    const uint32_t least[5] = {0, 0, 0xA0, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

// One unit of the escaped text for the bytes at p: its length in unit, and
// the bytes it stands for in *consumed.
static int EscapedUnit(const unsigned char* p, char unit[8], int* consumed) {
    const int length = ShownCharacterLength(p);
    if (length) {
        memcpy(unit, p, (size_t)length);
        *consumed = length;
        return length;
    }
    *consumed = 1;
    if (*p >= 0x20 && *p < 0x7F && *p != '\\') {
        unit[0] = (char)*p;
        return 1;
    }
    const char* named = *p == '\\' ? "\\\\" : *p == '\n' ? "\\n" : *p == '\t' ? "\\t" : *p == '\r' ? "\\r" : nullptr;
    return named ? snprintf(unit, 8, "%s", named) : snprintf(unit, 8, "\\x%02x", *p);
}

void EscapeForMessage(const char* text, char* out, size_t outSize) {
    if (!outSize) return;
    static const char ELLIPSIS[] = "...";
    char unit[8];
    int consumed;
    size_t whole = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p += consumed)
        whole += (size_t)EscapedUnit(p, unit, &consumed);
    // Too long for out: as many whole units as leave room for the ellipsis.
    const size_t room = whole < outSize ? whole : outSize > sizeof ELLIPSIS ? outSize - sizeof ELLIPSIS : 0;
    size_t used = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p += consumed) {
        const int length = EscapedUnit(p, unit, &consumed);
        if (used + (size_t)length > room) break;
        memcpy(out + used, unit, (size_t)length);
        used += (size_t)length;
    }
    if (whole >= outSize && used + sizeof ELLIPSIS <= outSize) {
        memcpy(out + used, ELLIPSIS, sizeof ELLIPSIS - 1);
        used += sizeof ELLIPSIS - 1;
    }
    out[used] = '\0';
}

static const long MAX_SIDE = 16384;
// The refusals name both limits as text.
static_assert(MAX_SIDE == 16384 && MAX_SCALE == 8, "the messages of --window and --scale");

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

static int DigitValue(char c, int base) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    return v < base ? v : -1;
}

// Digits of `base` only, at least one, and nothing else (no sign, no blank of
// any kind before or after), up to 0xFFFFFFFF.
static int ReadWhole32(const char* s, int base, uint32_t* value) {
    if (!s || !*s) return 0;
    uint64_t v = 0;
    for (const char* p = s; *p; p++) {
        const int d = DigitValue(*p, base);
        if (d < 0) return 0;
        v = v * (uint64_t)base + (uint64_t)d;
        if (v > 0xFFFFFFFFull) return 0;
    }
    *value = (uint32_t)v;
    return 1;
}

// Decimal, or hexadecimal after 0x, as X window ids are written (a leading
// 0 is no octal); never 0.
static int ReadWindowId(const char* s, unsigned long* id) {
    if (!s) return 0;
    const int hex = s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    uint32_t v;
    if (!ReadWhole32(hex ? s + 2 : s, hex ? 16 : 10, &v) || v == 0) return 0;
    *id = v;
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

// A refusal naming the value (escaped; empty when it is missing).
static ParseResult Refuse(char* error, size_t errorSize, const char* format, const char* value) {
    char shown[160];
    EscapeForMessage(value ? value : "", shown, sizeof shown);
    snprintf(error, errorSize, format, shown);
    return PARSE_BAD;
}

static int Is(const char* arg, const char* name) {
    return !strcmp(arg, name) || (arg[0] == '-' && arg[1] == '-' && !strcmp(arg + 1, name));
}

ParseResult ParseOptions(int argc, const char* const* argv, const char* screensaverWindow,
                         RunOptions* o, char* error, size_t errorSize) {
    *o = RunOptions{RUN_FULL_SCREEN, 0, 0, 0, -1, 0, 0, 0, 0};
    int modeSet = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        int missing = 0;
        const char* v;
        RunMode mode;
        // Each also as XScreenSaver's hacks spell options, with one dash.
        if (Is(a, "-help") || !strcmp(a, "-h")) return PARSE_HELP;
        if (Is(a, "-version")) return PARSE_VERSION;
        if (Is(a, "-add-to-xscreensaver")) return PARSE_ADD_TO_XSCREENSAVER;
        if (Is(a, "-remove-from-xscreensaver")) return PARSE_REMOVE_FROM_XSCREENSAVER;
        if (Is(a, "-auto")) {
            o->autopilot = 1;
            continue;
        }
        if (Is(a, "-no-auto")) {
            o->autopilot = 0;
            continue;
        }
        if (Is(a, "-fps")) {
            o->fps = 1;
            continue;
        }
        if ((v = OptionValue(a, "--seed", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadWhole32(v, 10, &o->seed))
                return Refuse(error, errorSize, "--seed wants a number from 0 to 4294967295, not '%s'", v);
            o->seedGiven = 1;
            continue;
        }
        if ((v = OptionValue(a, "--scale", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadScale(v, &o->scale))
                return Refuse(error, errorSize, "--scale wants a whole number from 1 to 8, not '%s'", v);
            continue;
        }
        if (Is(a, "-root")) {
            mode = RUN_ROOT;
        } else if ((v = OptionValue(a, "--window-id", argc, argv, &i, &missing)) || missing ||
                   (v = OptionValue(a, "-window-id", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadWindowId(v, &o->windowId))
                return Refuse(error, errorSize, "-window-id wants an X window id (decimal or 0x hex), not '%s'", v);
            mode = RUN_WINDOW_ID;
        } else if ((v = OptionValue(a, "--window", argc, argv, &i, &missing)) || missing) {
            if (missing || !ReadSize(v, &o->width, &o->height))
                return Refuse(error, errorSize, "--window wants a size WIDTHxHEIGHT from 1x1 to 16384x16384, not '%s'",
                              v);
            mode = RUN_WINDOW;
        } else {
            return Refuse(error, errorSize, "unknown option '%s' (try --help)", a);
        }
        // -root with -window-id, in either order, is how XScreenSaver's
        // settings program runs a hack in its preview: the window named wins.
        const int together = (o->mode == RUN_ROOT && mode == RUN_WINDOW_ID) ||
                             (o->mode == RUN_WINDOW_ID && mode == RUN_ROOT);
        if (modeSet && o->mode != mode && !together)
            return Refuse(error, errorSize, "'%s' and an earlier mode option exclude each other", a);
        if (!together || mode == RUN_WINDOW_ID) o->mode = mode;
        modeSet = 1;
    }
    // XScreenSaver names the window it made in the environment; the root
    // window serves only when there is none.
    if (screensaverWindow && (o->mode == RUN_ROOT || !modeSet)) {
        if (!ReadWindowId(screensaverWindow, &o->windowId))
            return Refuse(error, errorSize, "XSCREENSAVER_WINDOW is no X window id: '%s'", screensaverWindow);
        if (!modeSet) o->mode = RUN_WINDOW_ID;
    }
    if (o->autopilot < 0) o->autopilot = o->mode == RUN_ROOT || o->mode == RUN_WINDOW_ID;
    return PARSE_RUN;
}
