// A restart at a new size (a resize of the browser page or the Linux window):
// no intro, the settings reached by the keys kept, and the first frame the
// rules' frame over a cleared canvas at the new size.
#include <string.h>
#include <vector>
#include "base/pacer.h"
#include "base/settings.h"
#include "base/timers.h"
#include "tests/support/fake_images.h"
#include "tests/toy/frame_reference.h"

namespace {

class RestartTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        SetUpIntro();
    }
    void TearDown() override {
        ToyStop();
        TearDownIntro();
        ToyTest::TearDown();
    }
    // A run from its start at 320 x 240, the intro over, then the keys of a
    // user: Enter twice (scheme 2), Space (dots off), 4 (radius 25), 0 (force
    // 2.0), F1 (help on); a few frames with the brush held.
    static void RunWithSettingsChanged() {
        ToyRestart(320, 240);
        ASSERT_EQ(ToyStep(), 0);  // the intro, presented
        ASSERT_TRUE(IntroShowing());
        TimerTick((uintptr_t)(TIMER_ID_BASE + introTimerSlot));
        ASSERT_EQ(ToyStep(), 0);  // the play begins
        ASSERT_TRUE(ToyPlaying());
        for (int key : {13, -1, 13, 32, (int)'4', (int)'0', 112, -1}) {
            if (key < 0) {
                ToyStep();
            } else {
                RecordKeyDown((uintptr_t)key);
                RecordKeyUp((uintptr_t)key);
            }
        }
        toyState.brushActive = 1;
        for (int i = 0; i < 5; i++) ToyStep();
        toyState.brushActive = 0;
    }
};

struct NewSize {
    int width, height;
};
const NewSize NEW_SIZES[] = {{400, 288}, {160, 96}, {64, 40}, {1000, 740}};

TEST_F(RestartTest, KeepsTheSettingsAndShowsNoIntro) {
    for (const NewSize& n : NEW_SIZES) {
        SCOPED_TRACE(testing::Message() << n.width << "x" << n.height);
        ResetFakePlatform();
        ResetToyState();
        RunWithSettingsChanged();
        ASSERT_EQ(toyState.colorScheme, 2);
        const int decodesBefore = fakeImages.decodes, blitsBefore = fakePlatform.blits;
        const int timersBefore = fakePlatform.timersSet;
        ToyRestart(n.width, n.height);
        EXPECT_EQ(ToyStep(), 0);  // the canvas, without the intro
        ASSERT_NE(canvas.pixels, nullptr);
        EXPECT_EQ(fakePlatform.runtimeErrors, 0);
        // No intro: nothing presented, no timer armed, no image read, a
        // canvas all background.
        EXPECT_EQ(fakePlatform.blits, blitsBefore);
        EXPECT_EQ(fakePlatform.timersSet, timersBefore);
        EXPECT_FALSE(IntroShowing());
        EXPECT_EQ(fakeImages.decodes, decodesBefore);
        int notBlack = 0;
        for (int i = 0; i < canvas.width * canvas.height; i++) notBlack += canvas.pixels[i] != 0xFF000000u;
        EXPECT_EQ(notBlack, 0);
        EXPECT_EQ(ToyStep(), 0);  // the play begins at once
        ASSERT_TRUE(ToyPlaying());
        EXPECT_EQ(fakePlatform.blits, blitsBefore);
        EXPECT_EQ(fakeImages.decodes, decodesBefore + 1);  // the font
        // The settings as they were; the field at the new size, at rest.
        EXPECT_EQ(toyState.colorScheme, 2);
        EXPECT_EQ(waveField.showDots, 0);
        EXPECT_EQ(toyState.brushRadius, 25);
        EXPECT_EQ(waveField.brushForce, 2.0f);
        EXPECT_EQ(toyState.helpVisible, 1);
        EXPECT_EQ(toyState.exitRequested, 0);
        ASSERT_NE(toyState.helpFont, nullptr);
        EXPECT_EQ(waveField.columns, n.width / 8 + 1);
        EXPECT_EQ(waveField.rows, n.height / 32 - 1 > 0 ? n.height / 32 - 1 : 0);
        for (int i = 0; i < waveField.rows * waveField.columns; i++) ASSERT_EQ(waveField.heights[i], 0.0f);
        // The first frame: the rules' frame, scheme 2, no dots, help on, over
        // the cleared canvas.
        const FrameState cleared = SaveFrameState();
        ToyFrame();
        const FrameState got = SaveFrameState();
        RestoreFrameState(cleared);
        BuildRowColors(COLOR_SCHEMES[2].first, COLOR_SCHEMES[2].last);
        RulesFrame();
        const FrameState expected = SaveFrameState();
        int differ = 0;
        for (size_t i = 0; i < got.pixels.size(); i++) differ += got.pixels[i] != expected.pixels[i];
        EXPECT_EQ(differ, 0);
        ToyStop();
    }
}

// A resize while the intro shows: the intro again at the new size, for its
// whole second.
TEST_F(RestartTest, DuringTheIntroTheIntroAgain) {
    ToyRestart(320, 240);
    ASSERT_EQ(ToyStep(), 0);
    ASSERT_EQ(fakePlatform.blits, 1);
    ToyRestart(400, 288);
    EXPECT_EQ(ToyStep(), 0);
    EXPECT_EQ(fakePlatform.blits, 2);
    EXPECT_EQ(canvas.width, 400);
    EXPECT_TRUE(IntroShowing());
    EXPECT_FALSE(ToyPlaying());
    EXPECT_EQ(ToyStep(), 100);  // its timer polled
}

}  // namespace
