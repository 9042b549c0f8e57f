/*
 * Checks how the command line becomes a run mode and how the picture size is set. Argument lists
 * go through ChooseRunMode behind a program name, and the mode and parent number are compared with
 * a table. Sizes go through SetScreenSize and are read back from shellSettings and canvas, which
 * must agree. The screen's own size comes from the fake platform, which is reset before it is
 * filled in.
 */
#include <gtest/gtest.h>
#include <vector>
#include "win32/command_line.h"
#include "base/settings.h"
#include "canvas/canvas.h"
#include "tests/support/fake_platform.h"

TEST(ChooseRunMode, DecisionTable) {
    // The parent is read from the leading digits: 42abc gives 42, while abc gives 0, and 0 means
    // exit. Anything unrecognised, even an empty argument, leads to help.
    struct Case {
        std::vector<const wchar_t*> args;  // after the program name
        RunMode mode;
        intptr_t parent;
    } cases[] = {
        {{}, RUN_FULL_SCREEN, 0},
        {{L"/s"}, RUN_FULL_SCREEN, 0},
        {{L"/S"}, RUN_FULL_SCREEN, 0},
        {{L"/s", L"junk"}, RUN_FULL_SCREEN, 0},
        {{L"/p", L"0"}, RUN_EXIT, 0},
        {{L"/p", L"abc"}, RUN_EXIT, 0},
        {{L"/P", L"123"}, RUN_PREVIEW, 123},
        {{L"/p", L"99999"}, RUN_PREVIEW, 99999},
        {{L"/p", L"42abc"}, RUN_PREVIEW, 42},
        {{L"/p"}, RUN_HELP, 0},
        {{L"/c"}, RUN_HELP, 0},
        {{L"/c:1234"}, RUN_HELP, 0},
        {{L"/ss"}, RUN_HELP, 0},
        {{L""}, RUN_HELP, 0},
        {{L"s"}, RUN_HELP, 0},
    };
    for (const Case& c : cases) {
        std::vector<const wchar_t*> argv = {L"undarel.scr"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunModeChoice r = ChooseRunMode((int)argv.size(), argv.data());
        std::wstring shown;
        for (const wchar_t* a : c.args) shown += std::wstring(a) + L" ";
        EXPECT_EQ(r.mode, c.mode) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(r.previewParent, c.parent) << std::string(shown.begin(), shown.end());
    }
}

TEST(ChooseRunMode, NoArgumentListAtAll) {
    // With a count of 0 the list must not be read at all.
    EXPECT_EQ(ChooseRunMode(0, nullptr).mode, RUN_FULL_SCREEN);
}

TEST(SetScreenSize, RoundsTheWidthUpToEightAndKeepsTheHeight) {
    // Widths go up to the next multiple of 8, so 1025 becomes 1032 and 1920 stays.
    struct Case { int w, h, expectW, expectH; } cases[] = {
        {1366, 768, 1368, 768}, {1920, 1080, 1920, 1080}, {1025, 769, 1032, 769}, {8, 1, 8, 1},
    };
    for (const Case& c : cases) {
        SetScreenSize(c.w, c.h);
        EXPECT_EQ(shellSettings.screenWidth, c.expectW);
        EXPECT_EQ(canvas.width, c.expectW);
        EXPECT_EQ(shellSettings.screenHeight, c.expectH);
        EXPECT_EQ(canvas.height, c.expectH);
    }
}

TEST(SetScreenSize, UseScreenSizeTakesBothFromTheScreen) {
    ResetFakePlatform();
    fakePlatform.screenWidth = 1366;
    fakePlatform.screenHeight = 768;
    SetScreenSize(USE_SCREEN_SIZE, 1024);  // the 1024 is not used
    EXPECT_EQ(shellSettings.screenWidth, 1368);
    EXPECT_EQ(shellSettings.screenHeight, 768);
}
