// The hack's line in ~/.xscreensaver: added first in the programs: list,
// never twice, removed to the byte; files of another form refused; the file
// itself written anew only when it changes.
#include "linux/xscreensaver_list.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace {

// As xscreensaver-settings 6 writes it: settings around the list, entries
// disabled ("-"), with a visual, with a name, one across two lines.
const char USER_FILE[] =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for someone.\n"
    "\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "  \"Qix (solid)\" \tqix --root --solid --segments 100\t    \\\n"
    "\t\t\t\t--size 200\t\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis: 10\n";

// Adds the hack and expects a change. The check is an EXPECT because an ASSERT can only stand in a
// function returning void; after a failure the test goes on with whatever was written to out.
std::string Added(const std::string& text) {
    std::string out;
    char error[256] = "";
    EXPECT_EQ(AddToProgramsList(text, &out, error, sizeof error), LIST_CHANGED) << error;
    return out;
}

// The counterpart of Added: text without an entry to remove fails here, as LIST_UNCHANGED is not
// accepted.
std::string Removed(const std::string& text) {
    std::string out;
    char error[256] = "";
    EXPECT_EQ(RemoveFromProgramsList(text, &out, error, sizeof error), LIST_CHANGED) << error;
    return out;
}

TEST(XScreenSaverList, AddsFirstInTheListAndRemovesToTheByte) {
    const std::string added = Added(USER_FILE);
    std::string expected = USER_FILE;
    // The place just after the backslash and line break that end the key's line, which is where
    // the first entry starts. HACK_ENTRY_LINE has no line break of its own, so one is added below.
    const size_t listLine = expected.find("\\\n", expected.find("programs:")) + 2;
    expected.insert(listLine, std::string(HACK_ENTRY_LINE) + "\n");
    EXPECT_EQ(added, expected);
    EXPECT_EQ(Removed(added), USER_FILE);
    // Twice is once.
    std::string again;
    char error[256];
    EXPECT_EQ(AddToProgramsList(added, &again, error, sizeof error), LIST_UNCHANGED);
    EXPECT_EQ(RemoveFromProgramsList(USER_FILE, &again, error, sizeof error), LIST_UNCHANGED);
}

// Whatever the addition has to put on the key's line or at the end of the file, the removal must
// take back, including a missing final line break, which must stay missing.
TEST(XScreenSaverList, TheEdgesOfTheList) {
    const struct {
        const char* before;  // a removal after the addition gives it back
    } roundTrips[] = {
        {"programs:\n"},                                     // an empty list
        {"programs:   \n"},
        {"programs:\\\n\tmaze --root \\n\n"},               // a backslash right after the key
        {"a: 1\nprograms:\t\\\n\tmaze --root \\n"},          // nor at the end of the file
        {"programs:\t\\\n\tmaze --root \\n\\\n"},           // a last backslash at the end of the file
    };
    for (const auto& c : roundTrips) {
        EXPECT_EQ(Removed(Added(c.before)), c.before) << c.before;
    }
}

// An entry is recognised by its command: the leading dash, the visual and the quoted name are
// passed over, and a path before the program's name does not matter.
TEST(XScreenSaverList, FindsTheHackWhateverTheEntrySays) {
    const char* listed[] = {
        "\t\t\t\tundarel --root \\n\\",
        "-\t\t\t\tundarel --root \\n\\",
        "- GL: \t\tundarel --root --fps \\n\\",
        "  \"Undarel, large\" undarel --root --scale 2 \\n\\",
        "\t/usr/libexec/xscreensaver/undarel -root \\n\\",
        "undarel\\n\\",
    };
    for (const char* entry : listed) {
        const std::string text = std::string("programs:\t\\\n") + entry + "\n\tmaze --root \\n\n";
        std::string out;
        char error[256];
        EXPECT_EQ(AddToProgramsList(text, &out, error, sizeof error), LIST_UNCHANGED) << entry;
        EXPECT_EQ(Removed(text), "programs:\t\\\n\tmaze --root \\n\n") << entry;
    }
    // Near misses that must not count as the hack: a longer program name, the word as another
    // program's argument, and the word as the quoted name of an entry that runs maze.
    for (const char* entry : {"\tundarelx --root \\n\\", "\tmunge undarel \\n\\", "\t\"undarel\" maze \\n\\"}) {
        const std::string text = std::string("programs:\t\\\n") + entry + "\n\tmaze --root \\n\n";
        EXPECT_NE(Added(text), text) << entry;
    }
}

// Entries end in a literal \n, and a backslash after it carries the list on to the next line.
// Removing the last entry must therefore also take that backslash from the entry before, or the
// list would swallow the following resource "b: 1".
TEST(XScreenSaverList, RemovesHandMadeEntriesAnywhere) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        // The last entry: the one before it ends the list.
        {"programs:\t\\\n\tmaze --root \\n\\\n\tundarel --root \\n\nb: 1\n",
         "programs:\t\\\n\tmaze --root \\n\nb: 1\n"},
        // The only one: the list is empty.
        {"programs:\t\\\n\tundarel --root \\n\nb: 1\n", "programs:\nb: 1\n"},
        {"programs:  \\\n\tundarel --root \\n\n", "programs:  \n"},
        // Across two lines, and twice.
        {"programs: \\\n\tundarel --root \\\n\t--scale 2 \\n\\\n\tmaze \\n\\\n- undarel \\n\\\n\tqix \\n\n",
         "programs: \\\n\tmaze \\n\\\n\tqix \\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Removed(c.before), c.after) << c.before;
}

// A carriage return after the backslash means that the line does not continue, so the backslash
// counts as text on the key's line. The last case ends right after a backslash with no line break
// and is refused, while TheEdgesOfTheList accepts the same ending with one.
TEST(XScreenSaverList, RefusesAnotherForm) {
    const struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"timeout: 0:10:00\n", "has no programs: list"},
        {"", "has no programs: list"},
        {"  programs: \\\n\tmaze \\n\n", "has no programs: list"},
        // Within another resource's lines, after a backslash.
        {"mode: \\\nprograms: \\\n\tmaze \\n\n", "has no programs: list"},
        {"programs: maze --root \\n\\\n\tqix \\n\n", "on the programs: line itself"},
        {"programs: \\\r\n\tmaze \\n\\\r\n", "on the programs: line itself"},
        {"programs: \\\n\tmaze \\n\nprograms: \\\n\tqix \\n\n", "two programs: lists (lines 1 and 3)"},
        {"programs: \\\n\tmaze \\n\\", "ends inside"},
    };
    for (const auto& c : cases) {
        for (int add = 0; add < 2; add++) {
            // A marker in place of an empty string, to show that a refusal leaves the caller's
            // text alone.
            std::string out = "untouched";
            char error[256] = "";
            const ListEdit e = add ? AddToProgramsList(c.text, &out, error, sizeof error)
                                   : RemoveFromProgramsList(c.text, &out, error, sizeof error);
            EXPECT_EQ(e, LIST_REFUSED) << c.text;
            EXPECT_NE(strstr(error, c.words), nullptr) << error;
            EXPECT_EQ(out, "untouched");
        }
    }
}

// As Debian's app-defaults file holds it, the list's key with a star.
const char DEFAULTS[] =
    "! XScreenSaver\n"
    "*timeout:\t\t0:10:00\n"
    "*programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "\n"
    "*pointerHysteresis: 10\n";

// The new file is a head of comments and blank lines followed by the list alone, with the star
// gone from its key and the hack as first entry. Other settings are not copied.
TEST(XScreenSaverList, AFileFromTheDefaults) {
    std::string made;
    char error[256] = "";
    ASSERT_EQ(ProgramsFileFromDefaults(DEFAULTS, &made, error, sizeof error), LIST_CHANGED) << error;
    const std::string list =
        "programs:\t\t\t\t\t\t\t      \\\n" + std::string(HACK_ENTRY_LINE) +
        "\n"
        "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
        "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
        "\t\t\t\tattraction --root\t\t\t    \\n\n";
    ASSERT_GE(made.size(), list.size());
    EXPECT_EQ(made.substr(made.size() - list.size()), list);
    EXPECT_EQ(made.find("timeout"), std::string::npos);
    // Looks at the character after each line break ahead of the list: it must open a comment or be
    // the end of a blank line.
    for (size_t at = 0; (at = made.find('\n', at)) != std::string::npos && at + 1 < made.size() - list.size(); at++)
        EXPECT_TRUE(made[at + 1] == '#' || made[at + 1] == '\n') << made;
    EXPECT_EQ(AddToProgramsList(made, &made, error, sizeof error), LIST_UNCHANGED);
    EXPECT_EQ(ProgramsFileFromDefaults("*timeout: 1\n", &made, error, sizeof error), LIST_REFUSED);
    // The system's own, where it is installed.
    std::ifstream system("/etc/X11/app-defaults/XScreenSaver", std::ios::binary);
    // Runs only where XScreenSaver's defaults are installed; elsewhere the test ends without this
    // part.
    if (system) {
        std::stringstream s;
        s << system.rdbuf();
        ASSERT_EQ(ProgramsFileFromDefaults(s.str(), &made, error, sizeof error), LIST_CHANGED) << error;
        EXPECT_NE(Removed(made), made);
    }
}

// ---- the file in a home of its own

struct Home : ::testing::Test {
    // Each test gets a fresh folder. SetUp writes the defaults but not the file, so a test that
    // needs a list to start from must write it first.
    std::string home, file, defaults;
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char folder[] = "/tmp/undarel-home-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home = folder;
        file = home + "/.xscreensaver";
        defaults = home + "/XScreenSaver";
        Write(defaults, DEFAULTS);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + home + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    static void Write(const std::string& path, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next call reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Returns 0 on success, which includes having nothing to change, and 1 on a refusal or
    // failure.
    int Edit(int add) { return EditXScreenSaverList(add, home.c_str(), defaults.c_str()); }
    int Exists(const std::string& path) {
        struct stat st;
        // lstat looks at the name itself, so a link counts even if its target is gone.
        return lstat(path.c_str(), &st) == 0;
    }
    // Nothing but the file and the defaults: no temporary left behind.
    int Entries() {
        // The -A makes ls list names that start with a dot, as .xscreensaver does.
        std::string command = "test $(ls -A '" + home + "' | wc -l) -le 3";
        return system(command.c_str()) == 0;
    }
};

TEST_F(Home, MadeFromTheDefaultsWhenMissing) {
    // Removing from a file that does not exist succeeds and must not create one.
    EXPECT_EQ(Edit(0), 0);
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(Edit(1), 0);
    std::string made;
    char error[256];
    ProgramsFileFromDefaults(DEFAULTS, &made, error, sizeof error);
    EXPECT_EQ(Read(file), made);
    EXPECT_EQ(Edit(1), 0);
    EXPECT_EQ(Read(file), made);
    EXPECT_EQ(Edit(0), 0);
    EXPECT_EQ(Read(file).find("undarel --root"), std::string::npos);
    EXPECT_TRUE(Entries());
}

TEST_F(Home, KeepsTheFileItsModeAndItsLink) {
    const std::string real = home + "/settings";
    Write(real, USER_FILE);
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    // The link's target is relative and is resolved from the folder that holds the link, not from
    // where the tests run.
    ASSERT_EQ(symlink("settings", file.c_str()), 0);
    EXPECT_EQ(Edit(1), 0);
    EXPECT_EQ(Read(real), Added(USER_FILE));
    EXPECT_EQ(Edit(0), 0);
    EXPECT_EQ(Read(real), USER_FILE);
    struct stat st;
    // lstat here and stat below: the link must still be a link, and the file behind it must keep
    // mode 0600. Renaming a new file over the link itself would fail the first check.
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Home, RefusesWithoutChangingAnything) {
    Write(file, "timeout: 0:05:00\n");
    EXPECT_EQ(Edit(1), 1);
    EXPECT_EQ(Read(file), "timeout: 0:05:00\n");
    unlink(file.c_str());
    unlink(defaults.c_str());
    EXPECT_EQ(Edit(1), 1);  // no defaults to start from
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(EditXScreenSaverList(1, "", defaults.c_str()), 1);
    // A folder that cannot be written: the file stays as it was.
    if (geteuid() != 0) {
        Write(file, USER_FILE);
        // Mode 0500 lets the folder be read and entered, but no name in it created or replaced.
        // Root is not held back by this, hence the test of the user id.
        ASSERT_EQ(chmod(home.c_str(), 0500), 0);
        EXPECT_EQ(Edit(1), 1);
        // Restored before anything else, since TearDown could not delete the folder's contents
        // without write permission.
        chmod(home.c_str(), 0700);
        EXPECT_EQ(Read(file), USER_FILE);
    }
    EXPECT_TRUE(Entries());
}

}  // namespace
