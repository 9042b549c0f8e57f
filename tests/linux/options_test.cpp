// The Linux command line: every mode and option, and the arguments it refuses.
#include "linux/options.h"
#include <gtest/gtest.h>
#include <string.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Parse fills this from a single call. It sets no option itself, so the defaults the tests check,
// such as seedGiven false for an empty command line, come from the options code. The message is
// copied into a string, since the buffer it was written to ends with the call.
struct Parsed {
    ParseResult result;
    RunOptions options;
    std::string error;
};

// Runs ParseOptions as main would, with a program name in front as argv[0]. The vector is a copy,
// so the insertion leaves the caller's cases as they were, but the pointers in it are borrowed and
// their strings must last through the call. A null screensaverWindow stands for an environment
// without the variable; an empty string is a different case and is refused.
Parsed Parse(std::vector<const char*> args, const char* screensaverWindow = nullptr) {
    args.insert(args.begin(), "undarel");
    Parsed p;
    // Empty from the start, so that the copy below reads a terminated string even when the parser
    // has no message to write.
    char error[256] = "";
    p.result = ParseOptions((int)args.size(), args.data(), screensaverWindow, &p.options, error, sizeof error);
    p.error = error;
    return p;
}

std::string Usage() {
    // Called twice: the first call, with no buffer, only measures. The length it returns leaves
    // out the terminating zero, hence the 1 added for the second call to write it and the pop_back
    // that drops it again. A text of 100 characters gets a string of 101 and ends as one of 100.
    std::string text(FormatUsage(nullptr, 0) + 1, '\0');
    FormatUsage(&text[0], text.size());
    text.pop_back();
    return text;
}

// An accepted command line and the fields it must give. Sizes are 0 unless the mode is RUN_WINDOW,
// and windowId is 0 when neither the arguments nor the environment supply one that counts.
struct RunCase {
    std::vector<const char*> args;
    const char* screensaverWindow;
    RunMode mode;
    int width, height;
    unsigned long windowId;
    int autopilot;
};

// The autopilot is off by default for full screen and --window, and on for the root window and for
// a window named by id; --auto and --no-auto override that. The environment's window alone selects
// RUN_WINDOW_ID. Beside --root the mode stays RUN_ROOT and only carries the id, and beside
// --window it is ignored.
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
        // Decimal unless 0x: a leading zero is no octal.
        {{"-window-id", "017"}, nullptr, RUN_WINDOW_ID, 0, 0, 17, 1},
        {{"-window-id", "0X1F"}, nullptr, RUN_WINDOW_ID, 0, 0, 31, 1},
        {{"-window-id", "0xffffffff"}, nullptr, RUN_WINDOW_ID, 0, 0, 0xFFFFFFFFul, 1},
        {{"-window-id", "4294967295"}, nullptr, RUN_WINDOW_ID, 0, 0, 4294967295ul, 1},
        {{"--root"}, "010", RUN_ROOT, 0, 0, 10, 1},
    };
    for (const RunCase& c : cases) {
        Parsed p = Parse(c.args, c.screensaverWindow);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        // Stops the test here, because the fields below mean nothing after a refusal; the parser's
        // message says why.
        ASSERT_EQ(p.result, PARSE_RUN) << what << ": " << p.error;
        EXPECT_EQ(p.options.mode, c.mode) << what;
        EXPECT_EQ(p.options.width, c.width) << what;
        EXPECT_EQ(p.options.height, c.height) << what;
        EXPECT_EQ(p.options.windowId, c.windowId) << what;
        EXPECT_EQ(p.options.autopilot, c.autopilot) << what;
    }
}

TEST(LinuxOptions, Seed) {
    // The largest 32-bit value, 2^32 - 1, must come through whole; one more is refused in
    // RefusesWithAMessage.
    Parsed p = Parse({"--seed", "4294967295"});
    ASSERT_EQ(p.result, PARSE_RUN);
    EXPECT_TRUE(p.options.seedGiven);
    EXPECT_EQ(p.options.seed, 4294967295u);
    // A flag of its own tells a seed left out from one that was typed, which the number alone
    // could not.
    EXPECT_FALSE(Parse({}).options.seedGiven);
}

TEST(LinuxOptions, HelpAndVersion) {
    EXPECT_EQ(Parse({"--version"}).result, PARSE_VERSION);
    // A request for the version or the help wins over a mode already read before it.
    EXPECT_EQ(Parse({"-root", "-version"}).result, PARSE_VERSION);
    EXPECT_EQ(Parse({"--help"}).result, PARSE_HELP);
    EXPECT_EQ(Parse({"--window", "640x480", "-h"}).result, PARSE_HELP);
    EXPECT_NE(Usage().find("--window WxH"), std::string::npos);
}

// A refused command line with a fragment of its message. The fragment names the option or variable
// at fault, so a refusal for some other reason does not pass.
struct BadCase {
    std::vector<const char*> args;
    const char* screensaverWindow;
    const char* words;  // in the message
};

// Several cases sit one step past a limit that the accepted ones reach: 16385 against 16384 for a
// side, 4294967296 and 0x100000000 against 2^32 - 1 for an id. The 20-digit numbers exceed 64 bits
// as well, so a conversion that wraps or saturates must not let them in. "0x480" as a size is a
// width of 0, not a hexadecimal number, and "00x5" has no valid prefix. --window excludes both
// -root and -window-id, in either order, while those two may stand together.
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
        {{"-window-id", "4294967296"}, nullptr, "window id"},
        {{"-window-id", "0x0"}, nullptr, "window id"},
        {{"-window-id", "000"}, nullptr, "window id"},
        // Every blank alike, before or after, and no sign.
        {{"-window-id", " 5"}, nullptr, "window id"},
        {{"-window-id", "\t5"}, nullptr, "window id"},
        {{"-window-id", "\n5"}, nullptr, "window id"},
        {{"-window-id", "\v5"}, nullptr, "window id"},
        {{"-window-id", "5 "}, nullptr, "window id"},
        {{"-window-id", "5\t"}, nullptr, "window id"},
        {{"-window-id", "+5"}, nullptr, "window id"},
        {{"-window-id", "0x 5"}, nullptr, "window id"},
        {{"-window-id", "0x+5"}, nullptr, "window id"},
        {{"-window-id", "00x5"}, nullptr, "window id"},
        {{}, " 0x600008", "XSCREENSAVER_WINDOW"},
        {{}, "\t0x600008", "XSCREENSAVER_WINDOW"},
        {{"--root"}, "0x600008\n", "XSCREENSAVER_WINDOW"},
        {{"--seed", " 5"}, nullptr, "--seed"},
        {{"--seed", "\t5"}, nullptr, "--seed"},
        {{"--seed", "+5"}, nullptr, "--seed"},
        {{"--seed", "99999999999999999999"}, nullptr, "--seed"},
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
        std::string what = c.args.empty() ? "(none)" : std::string(c.args[0]) + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(p.result, PARSE_BAD) << what;
        EXPECT_NE(p.error.find(c.words), std::string::npos) << what << ": " << p.error;
        // The message stays on one line even where the refused text holds a line break, as the
        // environment's "0x600008\n" does.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << what;
    }
}

TEST(LinuxOptions, PixelScale) {
    // Scale 0 means that none was given. It cannot be confused with a typed value, since "0" is
    // refused below.
    const struct { std::vector<const char*> args; int scale; } good[] = {
        {{}, 0}, {{"--scale", "1"}, 1}, {{"--scale", "2", "--window", "640x480"}, 2}, {{"--root", "--scale=8"}, 8}};
    for (const auto& c : good) {
        Parsed p = Parse(c.args);
        ASSERT_EQ(p.result, PARSE_RUN) << p.error;
        EXPECT_EQ(p.options.scale, c.scale);
    }
    // Both neighbours of the range 1 to 8, then "12", which would pass if only its first digit
    // were read, and "2.5", which would pass if reading stopped at the point.
    for (const char* bad : {"0", "9", "12", "-2", "2.5", "", "x"}) {
        Parsed p = Parse({"--scale", bad});
        EXPECT_EQ(p.result, PARSE_BAD) << bad;
        EXPECT_NE(p.error.find("--scale wants a whole number from 1 to 8"), std::string::npos) << p.error;
    }
    EXPECT_EQ(Parse({"--scale"}).result, PARSE_BAD);
    EXPECT_NE(Usage().find("--scale N"), std::string::npos);
}

// What a refusal echoes of the argument: one line, no byte that a terminal
// takes as a control, and enough to recognise what was typed.
TEST(LinuxOptions, EchoesArgumentsWithControlBytesEscaped) {
    // The expected text includes the quotes around the argument, so finding it proves that the
    // whole argument was echoed and not a part of it. In these literals a doubled backslash is one
    // backslash in the message: a line break typed by the user appears as a backslash and an n.
    const struct {
        std::vector<const char*> args;
        const char* screensaverWindow;
        const char* shown;
    } cases[] = {
        {{"--window", "a\nb"}, nullptr, "'a\\nb'"},
        {{"--window", "\x1b]0;owned\a\x1b[2J"}, nullptr, "'\\x1b]0;owned\\x07\\x1b[2J'"},
        {{"--seed", "1\r2\t3"}, nullptr, "'1\\r2\\t3'"},
        {{"--frob\x7f"}, nullptr, "'--frob\\x7f'"},
        {{"--scale", "back\\slash"}, nullptr, "'back\\\\slash'"},
        // Whole UTF-8 characters as they are; C1 controls (U+009B is CSI),
        // stray, overlong and surrogate bytes escaped.
        {{"--gr\xc3\xb6\xc3\x9f""e"}, nullptr, "'--gr\xc3\xb6\xc3\x9f""e'"},
        {{"--a\xc2\x9b""31m"}, nullptr, "'--a\\xc2\\x9b31m'"},
        {{"--\xff\xc0\xaf\xed\xa0\x80"}, nullptr, "'--\\xff\\xc0\\xaf\\xed\\xa0\\x80'"},
        {{"--\xe2\x82"}, nullptr, "'--\\xe2\\x82'"},
        {{}, "0x6\n\x1b[1m", "'0x6\\n\\x1b[1m'"},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.args, c.screensaverWindow);
        EXPECT_EQ(p.result, PARSE_BAD);
        EXPECT_NE(p.error.find(c.shown), std::string::npos) << p.error;
        // Read as unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed char and
        // fail the comparison with 0x20.
        for (unsigned char b : p.error) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << p.error;
    }
    // A long argument is cut, with an ellipsis, on a whole escape.
    std::string longArg(4000, '\n');
    // Escaped, the 4000 line breaks would need 8000 characters, far more than the 256 bytes Parse
    // offers. The message must still end the argument with its closing quote, right after the
    // ellipsis.
    Parsed p = Parse({"--window", longArg.c_str()});
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
    EXPECT_NE(p.error.find("\\n...'"), std::string::npos) << p.error;
}

// The room includes the terminating zero. "abc" fits in 4, but "abcd" needs 5, so only the three
// dots remain. "a\nbc" escapes to 5 characters and has room for 4: the dots take 3, which leaves 1
// for the "a". With "\x01" and "a" in 5 that one place cannot hold a four-character escape, so it
// stays unused. In a room of 1 not even the dots fit and the result is empty.
TEST(LinuxOptions, EscapingCutsOnlyBetweenWholeUnits) {
    const struct {
        const char* text;
        size_t room;
        const char* out;
    } cases[] = {
        {"abc", 4, "abc"},     {"abcd", 4, "..."},      {"a\nb", 5, "a\\nb"}, {"a\nbc", 5, "a..."},
        {"\x01", 5, "\\x01"}, {"\x01" "a", 5, "..."},  {"\xc3\xa9", 3, "\xc3\xa9"},
        {"", 1, ""},           {"abc", 1, ""},          {"abcdefgh", 7, "abc..."},
    };
    for (const auto& c : cases) {
        char out[32];
        // A known filler makes a write past the room visible: the byte at out[c.room] must still
        // be '#' afterwards. The rooms must therefore stay below the 32 bytes of the buffer.
        memset(out, '#', sizeof out);
        EscapeForMessage(c.text, out, c.room);
        EXPECT_STREQ(out, c.out) << c.text << " in " << c.room;
        EXPECT_EQ(out[c.room], '#');
    }
}

TEST(LinuxOptions, FrameRateAndTheListEdits) {
    EXPECT_FALSE(Parse({"--root"}).options.fps);
    EXPECT_TRUE(Parse({"--root", "--fps"}).options.fps);
    EXPECT_TRUE(Parse({"-fps", "--window", "640x480"}).options.fps);
    // Editing the list is reported as a result of its own, not as a run with an option set.
    EXPECT_EQ(Parse({"--add-to-xscreensaver"}).result, PARSE_ADD_TO_XSCREENSAVER);
    EXPECT_EQ(Parse({"-remove-from-xscreensaver"}).result, PARSE_REMOVE_FROM_XSCREENSAVER);
}

// ---- the options table against --help, the manual page and the settings file

std::string ReadSourceFile(const char* path) {
    // The path is taken from the source folder fixed at build time, so the tests can start in any
    // directory. A file that does not open gives an empty string, with no error here.
    std::ifstream f(std::string(UNDAREL_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each row's spellings: "-root, --root" gives both.
std::set<std::string> NamesOf(const OptionDoc& d) {
    // Splits at the commas and takes each piece from its first dash, which drops the blank after a
    // comma: "-root, --root" gives "-root" and " --root", then "--root". Every spelling in the
    // table must therefore contain a dash, as substr throws without one.
    std::set<std::string> names;
    std::stringstream s(d.names);
    std::string name;
    while (std::getline(s, name, ',')) names.insert(name.substr(name.find('-')));
    return names;
}

// The union of all rows' spellings, against which the manual page and the settings file are
// compared.
std::set<std::string> TableNames() {
    std::set<std::string> all;
    for (int i = 0; i < OPTION_DOC_COUNT; i++)
        for (const std::string& n : NamesOf(OPTION_DOCS[i])) all.insert(n);
    return all;
}

// Each spelling goes through the real parser, so a row that is documented but not understood fails
// here as PARSE_BAD.
TEST(LinuxOptionDocs, EveryRowIsAnOptionAndInTheHelp) {
    const std::string usage = Usage();
    for (int i = 0; i < OPTION_DOC_COUNT; i++) {
        const OptionDoc& d = OPTION_DOCS[i];
        for (const std::string& n : NamesOf(d)) {
            std::vector<const char*> args = {n.c_str()};
            // A sample that suits the row's placeholder; an empty value means that the option
            // takes none. Any placeholder other than WxH and ID gets "2", so a new one for which 2
            // is not valid needs a sample of its own here.
            if (*d.value) args.push_back(!strcmp(d.value, "WxH") ? "640x480" : !strcmp(d.value, "ID") ? "0x400001" : "2");
            Parsed p = Parse(args);
            EXPECT_NE(p.result, PARSE_BAD) << n << ": " << p.error;
        }
        // Rebuilds the start of the row's line in the help: names "-x, --x" with value "N" give "
        // -x, --x N". The indent of two blanks is part of what is checked.
        std::string shown = std::string("  ") + d.names + (*d.value ? std::string(" ") + d.value : "");
        EXPECT_NE(usage.find(shown), std::string::npos) << shown;
        // Only the first line of the row's help is looked for, which leaves the layout of any
        // further lines free.
        EXPECT_NE(usage.find(std::string(d.help, strcspn(d.help, "\n"))), std::string::npos) << d.names;
    }
    // Lines within a terminal's 80 columns.
    std::stringstream lines(usage);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The tags of the manual page's OPTIONS section (the line after each .TP),
// each option in it with its roff escapes undone.
std::set<std::string> ManualPageOptions(std::string* synopsis) {
    const std::string page = ReadSourceFile("packaging/debian/undarel.6.in");
    std::set<std::string> names;
    // If OPTIONS were the last section, end would be npos and the substr below would simply take
    // the rest of the page.
    const size_t start = page.find(".SH OPTIONS\n"), end = page.find("\n.SH ", start + 1);
    const size_t synopsisStart = page.find(".SH SYNOPSIS\n");
    *synopsis = page.substr(synopsisStart, page.find("\n.SH ", synopsisStart + 1) - synopsisStart);
    std::stringstream s(page.substr(start, end - start));
    // The page writes a dash as \-, so an option starts with one or two of those and a lowercase
    // letter: \-\-window\-id is matched whole and turned into --window-id. A blank or a capital
    // ends the match, which keeps a value's name out.
    const std::regex option(R"((\\-){1,2}[a-z][a-z\\-]*)");
    std::string line;
    // tag remembers whether the previous line was exactly ".TP". It is set at the end of each
    // round, so options mentioned in the running text are not collected.
    for (int tag = 0; std::getline(s, line);) {
        if (tag)
            for (std::sregex_iterator m(line.begin(), line.end(), option), e; m != e; ++m)
                names.insert(std::regex_replace(m->str(), std::regex(R"(\\-)"), "-"));
        tag = line == ".TP";
    }
    return names;
}

TEST(LinuxOptionDocs, TheManualPageNamesTheSameOptions) {
    std::string synopsis;
    // Equality works both ways: an option missing from the page fails, and so does one the page
    // still names after it has left the table.
    EXPECT_EQ(ManualPageOptions(&synopsis), TableNames());
    // The synopsis names the options the table's first usage lines do.
    for (const char* n : {"mode", "auto", "seed", "scale", "fps", "add\\-to\\-xscreensaver", "help"})
        EXPECT_NE(synopsis.find(n), std::string::npos) << n;
}

// A row's setting holds the spelling that the settings file must offer, or null if it offers none.
// Adding or removing a control there means changing the row as well.
TEST(LinuxOptionDocs, TheSettingsFileOffersTheRowsThatSayIt) {
    const std::string xml = ReadSourceFile("linux/undarel.xml");
    std::set<std::string> offered, expected, names = TableNames();
    // Matches the attributes arg, arg-set and arg-unset and captures the first word of the value,
    // so an option followed by its value counts by its name alone.
    const std::regex arg(R"re(\barg(-set|-unset)?="([^" ]+)[^"]*")re");
    for (std::sregex_iterator m(xml.begin(), xml.end(), arg), e; m != e; ++m) offered.insert((*m)[2]);
    for (int i = 0; i < OPTION_DOC_COUNT; i++)
        if (OPTION_DOCS[i].setting) expected.insert(OPTION_DOCS[i].setting);
    EXPECT_EQ(offered, expected);
    for (const std::string& o : offered) EXPECT_TRUE(names.count(o)) << o;
}

}  // namespace
