// The Linux command line: every mode and option, and the arguments it refuses.
#include "linux/options.h"
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

// Runs the option parser on made-up command lines and compares everything it hands back. Parse
// builds the argument array, calls ParseOptions once and gathers the result code, the options and
// the message here. The screensaver's window is passed in as a string, null standing for an unset
// variable. Accepted and refused lines sit in two tables, each walked by one loop, while seed,
// help, version and scale have tests of their own. The options are compared only after the result
// says PARSE_RUN.
struct Parsed {
    ParseResult result;
    RunOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> args, const char* screensaverWindow = nullptr) {
    // The parser gets a program name in front, as main would. The vector was taken by value, so
    // the insertion leaves the case tables untouched.
    args.insert(args.begin(), "undarel");
    Parsed p;
    // Starts as an empty string so that copying it below is valid even when the parser writes no
    // message.
    char error[256] = "";
    p.result = ParseOptions((int)args.size(), args.data(), screensaverWindow, &p.options, error, sizeof error);
    p.error = error;
    return p;
}

// One accepted command line and the options it must give. The sizes are 0 unless the mode is
// RUN_WINDOW, and the window id is 0 when no window was named.
struct RunCase {
    std::vector<const char*> args;
    const char* screensaverWindow;
    RunMode mode;
    int width, height;
    unsigned long windowId;
    // Expected to be 1 by default when drawing on the root or in a given window, and 0 for full
    // screen or a window of its own; --auto and --no-auto override that.
    int autopilot;
};

// The same environment value leads to different modes: with --root the mode stays RUN_ROOT and
// carries the id, while with no arguments it becomes RUN_WINDOW_ID. When -root and -window-id are
// both given, the window id decides the mode in either order. The 1x16384 case holds both ends of
// the allowed side length.
TEST(LinuxOptions, ModesSizesWindowsAndTheAutopilotDefault) {
    const RunCase cases[] = {
        {{}, nullptr, RUN_FULL_SCREEN, 0, 0, 0, 0},
        {{"--auto"}, nullptr, RUN_FULL_SCREEN, 0, 0, 0, 1},
        {{"--window", "640x480"}, nullptr, RUN_WINDOW, 640, 480, 0, 0},
        {{"--window=1x16384"}, nullptr, RUN_WINDOW, 1, 16384, 0, 0},
        {{"--window", "800x600", "--auto"}, nullptr, RUN_WINDOW, 800, 600, 0, 1},
        // XScreenSaver's daemon passes --root and names its window in the environment.
        {{"--root"}, "0x600008", RUN_ROOT, 0, 0, 0x600008, 1},
        {{"-root"}, nullptr, RUN_ROOT, 0, 0, 0, 1},
        {{"-root", "--no-auto"}, nullptr, RUN_ROOT, 0, 0, 0, 0},
        {{}, "12345", RUN_WINDOW_ID, 0, 0, 12345, 1},
        {{"-window-id", "0x1c00003"}, nullptr, RUN_WINDOW_ID, 0, 0, 0x1c00003, 1},
        {{"--window-id", "4194305"}, nullptr, RUN_WINDOW_ID, 0, 0, 4194305, 1},
        {{"-window-id=77"}, nullptr, RUN_WINDOW_ID, 0, 0, 77, 1},
        // A window named on the command line wins over the environment's.
        {{"-window-id", "99"}, "0x600008", RUN_WINDOW_ID, 0, 0, 99, 1},
        {{"--window", "640x480"}, "0x600008", RUN_WINDOW, 640, 480, 0, 0},
        {{"-root", "-root"}, nullptr, RUN_ROOT, 0, 0, 0, 1},
        // xscreensaver-settings' preview: -root beside the pane's window, in
        // any order and spelling, the pane winning over the environment.
        {{"--root", "--window-id", "0x1e00007"}, nullptr, RUN_WINDOW_ID, 0, 0, 0x1e00007, 1},
        {{"--root", "--no-auto", "--window-id", "0x1e00007"}, nullptr, RUN_WINDOW_ID, 0, 0, 0x1e00007, 0},
        {{"-window-id", "0x1e00007", "-root"}, "0x600008", RUN_WINDOW_ID, 0, 0, 0x1e00007, 1},
        {{"--window-id=31", "--no-auto", "--root"}, nullptr, RUN_WINDOW_ID, 0, 0, 31, 0},
        {{"-root", "-window-id", "5", "-root"}, nullptr, RUN_WINDOW_ID, 0, 0, 5, 1},
    };
    for (const RunCase& c : cases) {
        Parsed p = Parse(c.args, c.screensaverWindow);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        // Stops here on a refusal and prints the parser's own message, since comparing options
        // after a failed parse would tell nothing.
        ASSERT_EQ(p.result, PARSE_RUN) << what << ": " << p.error;
        EXPECT_EQ(p.options.mode, c.mode) << what;
        EXPECT_EQ(p.options.width, c.width) << what;
        EXPECT_EQ(p.options.height, c.height) << what;
        EXPECT_EQ(p.options.windowId, c.windowId) << what;
        EXPECT_EQ(p.options.autopilot, c.autopilot) << what;
    }
}

// 4294967295 is 2^32 - 1, the largest seed accepted; one more is refused in the table of bad
// lines. The separate flag tells a seed that was given from none, which the number alone could not
// do for 0.
TEST(LinuxOptions, Seed) {
    Parsed p = Parse({"--seed", "4294967295"});
    ASSERT_EQ(p.result, PARSE_RUN);
    EXPECT_TRUE(p.options.seedGiven);
    EXPECT_EQ(p.options.seed, 4294967295u);
    EXPECT_FALSE(Parse({}).options.seedGiven);
}

// Help and version are reported even when valid mode options come before them on the line.
TEST(LinuxOptions, HelpAndVersion) {
    EXPECT_EQ(Parse({"--version"}).result, PARSE_VERSION);
    EXPECT_EQ(Parse({"-root", "-version"}).result, PARSE_VERSION);
    EXPECT_EQ(Parse({"--help"}).result, PARSE_HELP);
    EXPECT_EQ(Parse({"--window", "640x480", "-h"}).result, PARSE_HELP);
    EXPECT_NE(strstr(USAGE_TEXT, "--window WxH"), nullptr);
}

// One refused command line. The words need only occur somewhere in the message, so its wording can
// change around them.
struct BadCase {
    std::vector<const char*> args;
    const char* screensaverWindow;
    const char* words;  // in the message
};

// Sits just outside the limits: a side of 0 or 16385, a window id of 0 or 0x100000000 (2^32), a
// seed of -1 or 2^32. --window excludes -root and -window-id in any order, though those two may go
// together. An environment value that is set but empty is an error, unlike an unset one.
TEST(LinuxOptions, RefusesWithAMessage) {
    const BadCase cases[] = {
        {{"--frobnicate"}, nullptr, "unknown option '--frobnicate'"},
        {{"/s"}, nullptr, "unknown option"},
        {{"--windowed"}, nullptr, "unknown option"},
        {{"--window"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", ""}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "640"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "640x"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "x480"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "0x480"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "640x0"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "16385x480"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "99999999999999999999x480"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "-640x480"}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "640x480 "}, nullptr, "WIDTHxHEIGHT"},
        {{"--window", "640X480"}, nullptr, "WIDTHxHEIGHT"},
        {{"-window-id"}, nullptr, "window id"},
        {{"-window-id", "pane"}, nullptr, "window id"},
        {{"-window-id", "0"}, nullptr, "window id"},
        {{"-window-id", "-5"}, nullptr, "window id"},
        {{"-window-id", "0x"}, nullptr, "window id"},
        {{"-window-id", "12abc"}, nullptr, "window id"},
        {{"-window-id", "0x100000000"}, nullptr, "window id"},
        {{"--seed"}, nullptr, "--seed"},
        {{"--seed", "-1"}, nullptr, "--seed"},
        {{"--seed", "4294967296"}, nullptr, "--seed"},
        {{"--window", "640x480", "-root"}, nullptr, "exclude"},
        {{"--window", "640x480", "-window-id", "5"}, nullptr, "exclude"},
        {{"-window-id", "5", "--window", "640x480"}, nullptr, "exclude"},
        {{"-root", "-window-id", "5", "--window", "640x480"}, nullptr, "exclude"},
        {{}, "", "XSCREENSAVER_WINDOW"},
        {{"--root"}, "window", "XSCREENSAVER_WINDOW"},
    };
    for (const BadCase& c : cases) {
        Parsed p = Parse(c.args, c.screensaverWindow);
        // The label joins the first two arguments, because many cases share the first and differ
        // only in its value.
        std::string what = c.args.empty() ? "(none)" : std::string(c.args[0]) + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(p.result, PARSE_BAD) << what;
        EXPECT_NE(p.error.find(c.words), std::string::npos) << what << ": " << p.error;
        // The message has to stay on a single line, without even a newline at its end.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << what;
    }
}

TEST(LinuxOptions, PixelScale) {
    // A scale of 0 in the options means none was given; it can't be asked for, since "--scale 0"
    // is among the refused values below.
    const struct { std::vector<const char*> args; int scale; } good[] = {
        {{}, 0}, {{"--scale", "1"}, 1}, {{"--scale", "2", "--window", "640x480"}, 2}, {{"--root", "--scale=8"}, 8}};
    for (const auto& c : good) {
        Parsed p = Parse(c.args);
        ASSERT_EQ(p.result, PARSE_RUN) << p.error;
        EXPECT_EQ(p.options.scale, c.scale);
    }
    // 0 and 9 are the nearest values outside the range. 12 starts with a valid digit, so a parser
    // that read only the first one would wrongly accept it, and 2.5 catches one that stops at the
    // point.
    for (const char* bad : {"0", "9", "12", "-2", "2.5", "", "x"}) {
        Parsed p = Parse({"--scale", bad});
        EXPECT_EQ(p.result, PARSE_BAD) << bad;
        EXPECT_NE(p.error.find("--scale wants a whole number from 1 to 8"), std::string::npos) << p.error;
    }
    // Here the value is missing altogether, which is a different path from the empty string tried
    // above.
    EXPECT_EQ(Parse({"--scale"}).result, PARSE_BAD);
    EXPECT_NE(strstr(USAGE_TEXT, "--scale N"), nullptr);
}

}  // namespace
