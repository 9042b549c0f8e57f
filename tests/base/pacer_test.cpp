/*
 * Drives the frame pacer on a fake clock that moves when a test adds to nowMs or when the pacer
 * sleeps or waits. StartPacer picks one of the three clocks through what the fake machine
 * supports, and Frame plays one frame of given work. The work divided by the frame period is the
 * load; its smoothed value decides when the overload callback hears 1 (entering) or 0 (leaving).
 * The pacer, the fake platform and the canvas are global, so a test sets up the state it depends
 * on before it measures.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <vector>
#include "canvas/canvas.h"
#include "base/pacer.h"
#include "base/pacer_internal.h"
#include "base/settings.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"

// The pacer as the program starts it, over a fake machine.
enum Clock { MILLISECONDS, COUNTER, VBLANK };

// OverloadFunc is a plain function pointer and carries no context, so the callbacks write to
// static lists; two lists tell the old callback from the new one.
static std::vector<int> calls;
static void RecordOverload(int entering) { calls.push_back(entering); }
static std::vector<int> otherCalls;
static void RecordOtherOverload(int entering) { otherCalls.push_back(entering); }

static void StartPacer(Clock clock, int fps = -1, OverloadFunc cb = RecordOverload) {
    ResetFakePlatform();
    fakePlatform.counterWorks = clock == COUNTER;
    // Version 6 lets the pacer try the vertical blank and 5 rules it out; with counterWorks off as
    // well, only milliseconds remain.
    fakePlatform.osMajor = clock == VBLANK ? 6 : 5;
    fakePlatform.vblankPeriodMs = 1000.0 / 60;
    // Replaced before SetFrameRate, which tells the previous callback when the pacer is still
    // overloaded and would bring an earlier test's state into this one.
    framePacer = FramePacer{};
    calls.clear();
    otherCalls.clear();
    SetFrameRate(fps, cb);
}

// One frame whose own work takes workMs of the fake clock.
static void Frame(double workMs) {
    BeginFrame();
    fakePlatform.nowMs += workMs;
    PaceFrame();
}

TEST(FramePacer, SmoothingMovesAThirtySecondUpAndAHundredTwentyEighthDown) {
    // Millisecond clock at 25 fps: a frame period is 40 ms, so work/40 is the load exactly.
    StartPacer(MILLISECONDS, 25);
    EXPECT_EQ(framePacer.smoothedLoad, 0.7f);
    Frame(80);
    EXPECT_EQ(framePacer.lastLoad, 2.0f);
    // A rise moves 1/32 of the gap: 0.7 + (2.0 - 0.7) / 32 = 0.740625.
    EXPECT_FLOAT_EQ(framePacer.smoothedLoad, 0.740625f);
    StartPacer(MILLISECONDS, 25);
    Frame(0);
    EXPECT_EQ(framePacer.lastLoad, 0.0f);
    EXPECT_NEAR(framePacer.smoothedLoad, 0.6945f, 1e-4);
    // A fall moves only 1/128 of the gap, so the smoothed load climbs four times as readily as it
    // drops.
    EXPECT_FLOAT_EQ(framePacer.smoothedLoad, 0.7f - 0.7f / 128);
}

TEST(FramePacer, ASampleAboveEightPeriodsIsDropped) {
    StartPacer(MILLISECONDS, 25);
    framePacer.overloaded = 1;
    framePacer.adaptCountdown = 17;
    framePacer.leaveThreshold = 0.55f;
    framePacer.smoothedLoad = 0.95f;
    // If it were counted, this sample would move the smoothed load by (8.5 - 0.95) / 32, about
    // 0.24.
    Frame(340);  // 8.5 periods
    EXPECT_EQ(framePacer.smoothedLoad, 0.95f);
    EXPECT_EQ(framePacer.leaveThreshold, 0.55f);
    EXPECT_EQ(framePacer.adaptCountdown, 17);
    EXPECT_EQ(framePacer.overloaded, 1);
    // The limit itself still counts: 320 / 40 = 8.
    Frame(320);  // exactly 8 counts
    EXPECT_FLOAT_EQ(framePacer.smoothedLoad, 0.95f + (8.0f - 0.95f) / 32);
}

TEST(FramePacer, OverloadCallbacksAlternate) {
    StartPacer(MILLISECONDS, 25);
    // From 0.7 with loads of 2.0: S(n) = 2 - 1.3 (31/32)^n passes 1.0 at the ninth frame.
    for (int i = 0; i < 8; i++) Frame(80);
    EXPECT_TRUE(calls.empty());
    Frame(80);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    // Further heavy frames bring no second call, because only a change of state is reported.
    for (int i = 0; i < 100; i++) Frame(80);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    // The frame count bounds both loops, so a callback that never comes fails the test instead of
    // hanging it. The smoothed load is near 1.96 here and needs about 120 idle frames to fall
    // below 0.75.
    int frames = 0;
    while (calls.size() < 2 && frames < 5000) Frame(0), frames++;
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
    // Leaving at 0.75 but entering at 1.0 keeps a load that hovers near one limit from switching
    // back and forth.
    EXPECT_LT(framePacer.smoothedLoad, 0.75f);
    // Leaving opens a window of 1023 frames in which the pacer judges whether it left too early.
    EXPECT_EQ(framePacer.adaptCountdown, 1023);
    for (int i = 0; i < 50; i++) Frame(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
    while (calls.size() < 3 && frames < 10000) Frame(80), frames++;
    EXPECT_EQ(calls, (std::vector<int>{1, 0, 1}));
}

TEST(FramePacer, HeavyAgainSoonAfterLeavingLowersTheExitThreshold) {
    StartPacer(MILLISECONDS, 25);
    framePacer.overloaded = 1;
    framePacer.smoothedLoad = 0.755f;
    Frame(0);  // 0.749: below 0.75, so it leaves and opens the window
    ASSERT_EQ(calls, (std::vector<int>{0}));
    ASSERT_EQ(framePacer.adaptCountdown, 1023);
    while (framePacer.smoothedLoad <= 0.9f) Frame(80);
    // Five heavy frames lift the load above 0.9 inside the window, which lowers the threshold by
    // 0.1 from 0.75. The countdown ends at once, so one relapse lowers it only once.
    EXPECT_FLOAT_EQ(framePacer.leaveThreshold, 0.65f);
    EXPECT_EQ(framePacer.adaptCountdown, 0);
}

TEST(FramePacer, AWindowThatRunsOutLightRaisesTheExitThresholdUpToItsCap) {
    StartPacer(MILLISECONDS, 25);
    framePacer.overloaded = 1;
    framePacer.smoothedLoad = 0.755f;
    Frame(0);
    // The countdown loses one per frame: 1023 - 1022 = 1, so the threshold has yet to change.
    for (int i = 0; i < 1022; i++) Frame(0);
    EXPECT_EQ(framePacer.adaptCountdown, 1);
    EXPECT_FLOAT_EQ(framePacer.leaveThreshold, 0.75f);
    Frame(0);
    EXPECT_FLOAT_EQ(framePacer.leaveThreshold, 0.85f);
    // Sets up a second window on its last frame; another step of 0.1 would give 0.95, but 0.85 is
    // the cap.
    framePacer.overloaded = 1;
    framePacer.adaptCountdown = 1;
    Frame(0);
    EXPECT_FLOAT_EQ(framePacer.leaveThreshold, 0.85f);
}

TEST(FramePacer, ThresholdIsNotLoweredBelowItsFloor) {
    StartPacer(MILLISECONDS, 25);
    framePacer.leaveThreshold = 0.2f;
    framePacer.adaptCountdown = 5;
    framePacer.smoothedLoad = 0.95f;
    Frame(80);
    // A full step would give 0.2 - 0.1 = 0.1, so the floor of 0.15 applies.
    EXPECT_FLOAT_EQ(framePacer.leaveThreshold, 0.15f);
}

TEST(FramePacer, SetFrameRateWhileOverloadedTellsTheOldCallbackFirst) {
    StartPacer(MILLISECONDS, 25);
    // Nine frames of load 2.0 are just enough to pass 1.0 from the starting 0.7.
    for (int i = 0; i < 9; i++) Frame(80);
    ASSERT_EQ(calls, (std::vector<int>{1}));
    SetFrameRate(-1, RecordOtherOverload);
    // The old callback gets its closing 0, so its calls stay paired, and the new one hears nothing
    // of an overload it was never told about.
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
    EXPECT_TRUE(otherCalls.empty());
    EXPECT_EQ(framePacer.overloaded, 0);
    EXPECT_EQ(framePacer.smoothedLoad, 0.7f);
    SetFrameRate(-1, nullptr);  // the do-nothing callback
    for (int i = 0; i < 20; i++) Frame(80);
    // The state is tracked even when no callback was given.
    EXPECT_EQ(framePacer.overloaded, 1);
    EXPECT_TRUE(otherCalls.empty());
}

TEST(FramePacer, AutomaticRateFollowsTheRefreshRateWithoutVerticalBlank) {
    // 50, 75 and 100 Hz are multiples of 25 and give 25; the other rates here give 30, including a
    // reported 0 and 144, which is a multiple of neither.
    struct Case { int hz, fps; } cases[] = {{60, 30}, {50, 25}, {75, 25}, {100, 25}, {0, 30}, {144, 30}, {120, 30}};
    for (const Case& c : cases)
        for (Clock clock : {MILLISECONDS, COUNTER}) {
            ResetFakePlatform();
            fakePlatform.refreshRate = c.hz;
            fakePlatform.counterWorks = clock == COUNTER;
            fakePlatform.osMajor = 5;
            // Set again for each row, because SetFrameRate clears the flag of a clock it cannot
            // use.
            framePacer.useCounter = 1;
            framePacer.useVblank = 1;
            SetFrameRate(-1, nullptr);
            EXPECT_EQ(framePacer.targetFps, c.fps) << c.hz << " Hz";
            EXPECT_EQ(framePacer.useVblank, 0);
            EXPECT_EQ(framePacer.useCounter, clock == COUNTER ? 1 : 0);
        }
}

TEST(FramePacer, CalibrationPicksTheRefreshMultipleNearestThirtyThreeMilliseconds) {
    // A 20 ms refresh offers 20, 40 or 60, and 40 is nearest to 33. At 75 Hz two periods, 26.7 ms,
    // are 6.3 away and three, 40 ms, are 7 away, so two win. The interval is held in whole
    // milliseconds, so 33.3 may come out as 33 or 34.
    struct Case { double periodMs; int intervalLow, intervalHigh, fps; } cases[] = {
        {26, 26, 26, 39}, {27, 27, 27, 37}, {33, 33, 33, 30}, {40, 40, 40, 25},
        {1000.0 / 60, 33, 34, 30}, {20, 40, 40, 25}, {1000.0 / 75, 26, 27, 37},
    };
    for (const Case& c : cases) {
        ResetFakePlatform();
        fakePlatform.vblankPeriodMs = c.periodMs;
        // Were it consulted, 50 Hz would make every row 25 fps.
        fakePlatform.refreshRate = 50;  // must not matter in this mode
        framePacer.useCounter = 1;
        framePacer.useVblank = 1;
        // Cleared so that the last check of the row sees a clock made by this row and not one left
        // by the row before.
        framePacer.vblankClock = nullptr;
        SetFrameRate(-1, nullptr);
        EXPECT_EQ(framePacer.useVblank, 1) << c.periodMs;
        EXPECT_GE(framePacer.vblankIntervalMs, c.intervalLow) << c.periodMs;
        EXPECT_LE(framePacer.vblankIntervalMs, c.intervalHigh) << c.periodMs;
        EXPECT_EQ(framePacer.targetFps, c.fps) << c.periodMs;
        EXPECT_NE(framePacer.vblankClock, nullptr);
    }
}

TEST(FramePacer, AVerticalBlankWaitThatDoesNotBlockFallsBackToTheCounter) {
    for (int hz : {60, 50}) {
        ResetFakePlatform();
        fakePlatform.vblankPeriodMs = 0;  // returns at once, as under Wine
        fakePlatform.refreshRate = hz;
        framePacer.useCounter = 1;
        framePacer.useVblank = 1;
        framePacer.vblankClock = nullptr;
        SetFrameRate(-1, nullptr);
        EXPECT_EQ(framePacer.useVblank, 0);
        EXPECT_EQ(framePacer.useCounter, 1);
        EXPECT_EQ(framePacer.vblankClock, nullptr);
        // Whatever the failed calibration created must be released again; comparing the two counts
        // holds however many trials were made.
        EXPECT_EQ(fakePlatform.directDrawReleased, fakePlatform.directDrawCreated);
        // Once the vertical blank is ruled out, the rate comes from the refresh rate again.
        EXPECT_EQ(framePacer.targetFps, hz == 50 ? 25 : 30);
    }
}

TEST(FramePacer, ACalibrationFarOutOfRangeIsNotTrusted) {
    ResetFakePlatform();
    // Even one period of 150 ms is far above the 33 ms aimed at, so no multiple of it can serve.
    fakePlatform.vblankPeriodMs = 150;
    framePacer.useCounter = 1;
    framePacer.useVblank = 1;
    SetFrameRate(-1, nullptr);
    EXPECT_EQ(framePacer.useVblank, 0);
    EXPECT_EQ(framePacer.targetFps, 30);
}

TEST(FramePacer, NoDirectDrawOrAnOldSystemMeansNoVerticalBlankForGood) {
    ResetFakePlatform();
    fakePlatform.directDrawWorks = 0;
    framePacer.useVblank = 1;
    SetFrameRate(-1, nullptr);
    EXPECT_EQ(framePacer.useVblank, 0);
    // DirectDraw would work now, but the first failure cleared useVblank and SetFrameRate does not
    // set it again; the creation count of 0 shows that no new attempt was made.
    fakePlatform.directDrawWorks = 1;
    SetFrameRate(-1, nullptr);
    EXPECT_EQ(framePacer.useVblank, 0);
    EXPECT_EQ(fakePlatform.directDrawCreated, 0);
}

TEST(FramePacer, CounterModeCountsANegativeElapsedTimeAsThreeQuarters) {
    StartPacer(COUNTER, 30);
    fakePlatform.nowMs = 100;
    BeginFrame();
    // The clock runs back from 100 to 50, so the elapsed time is -50 ms; a load of 0.75 stands in
    // for it.
    fakePlatform.nowMs = 50;
    EXPECT_EQ(WaitFrameEnd(30), 1);
    EXPECT_EQ(framePacer.lastLoad, 0.75f);
}

TEST(FramePacer, CounterModeSleepsAMillisecondShortThenYieldsToTheTick) {
    StartPacer(COUNTER, 30);
    fakePlatform.nowMs = 1000;
    BeginFrame();
    fakePlatform.nowMs += 10;
    EXPECT_EQ(WaitFrameEnd(30), 1);
    // 23.3 ms remain: Sleep(22), then Sleep(0) until the counter passes the deadline.
    EXPECT_EQ(fakePlatform.sleptMs, 22);
    // Sleep(0) adds nothing to sleptMs, so the yields show only in the number of calls.
    EXPECT_GT(fakePlatform.sleepCalls, 1);
    double deadline = 1000 + 1000.0 / 30;
    EXPECT_GE(fakePlatform.nowMs, deadline - 1e-6);
    EXPECT_LT(fakePlatform.nowMs, deadline + 0.1);
    // The load counts the work alone and not the wait: 10 / 33.3 = 0.3.
    EXPECT_NEAR(framePacer.lastLoad, 0.3f, 1e-6);
}

// A frame that shows nothing new is held to its period by one sleep: the
// yielding that meets the counter's tick costs a core's time for nothing.
TEST(FramePacer, CounterModeSleepsOnceForAFrameThatShowsNothingNew) {
    StartPacer(COUNTER, 30);
    fakePlatform.nowMs = 1000;
    BeginFrame();
    fakePlatform.nowMs += 10;
    framePacer.coarseWait = 1;
    EXPECT_EQ(WaitFrameEnd(30), 1);
    framePacer.coarseWait = 0;
    // The 23.3 ms left are cut to one sleep of 23, which accepts ending about 0.3 ms early.
    EXPECT_EQ(fakePlatform.sleptMs, 23);
    EXPECT_EQ(fakePlatform.sleepCalls, 1);
    EXPECT_NEAR(framePacer.lastLoad, 0.3f, 1e-6);
}

TEST(FramePacer, MillisecondModeSleepsTheWholeRemainder) {
    StartPacer(MILLISECONDS, 25);
    BeginFrame();
    fakePlatform.nowMs += 10;
    WaitFrameEnd(25);
    // 40 - 10 = 30; the period is a whole number of milliseconds here, so one sleep meets it.
    EXPECT_EQ(fakePlatform.sleptMs, 30);
    EXPECT_EQ(fakePlatform.sleepCalls, 1);
    BeginFrame();
    fakePlatform.nowMs += 50;  // overran: no sleep
    WaitFrameEnd(25);
    EXPECT_EQ(fakePlatform.sleepCalls, 1);
}

TEST(FramePacer, VerticalBlankModeSleepsShortThenWaitsForTheBlank) {
    StartPacer(VBLANK);
    int interval = framePacer.vblankIntervalMs;
    ASSERT_TRUE(interval == 33 || interval == 34);
    // Calibration has already waited for blanks, so the frame is measured against these starting
    // values.
    int waits = fakePlatform.vblankWaits;
    double slept = fakePlatform.sleptMs;
    BeginFrame();
    fakePlatform.nowMs += 10;
    WaitFrameEnd(framePacer.targetFps);
    // Waking a millisecond early leaves time to catch the blank that is due; missing it would cost
    // a further 16.7 ms.
    EXPECT_EQ(fakePlatform.sleptMs - slept, interval - 10 - 1);
    EXPECT_EQ(fakePlatform.vblankWaits, waits + 1);
    double p = 1000.0 / 60;
    // The added 1e-9 stops a time just under a blank from giving a remainder of almost a whole
    // period instead of 0.
    EXPECT_NEAR(fmod(fakePlatform.nowMs + 1e-9, p), 0, 1e-6);  // ends on a blank
    BeginFrame();
    fakePlatform.nowMs += 50;  // overran: neither sleep nor wait
    WaitFrameEnd(framePacer.targetFps);
    EXPECT_EQ(fakePlatform.vblankWaits, waits + 1);
    EXPECT_LT(framePacer.lastLoad, 0.0f + 2.0f);
    // 50 ms of work in an interval of 33 or 34 gives a load of about 1.5.
    EXPECT_GT(framePacer.lastLoad, 1.0f);
}

TEST(FramePacer, HoldsThirtyFramesASecondWhateverTheWork) {
    for (Clock clock : {MILLISECONDS, COUNTER}) {
        StartPacer(clock);
        // The first present does not wait, so it only marks where the measured frames begin.
        PresentFrame();
        double start = fakePlatform.nowMs;
        for (int i = 0; i < 60; i++) {
            fakePlatform.nowMs += 3 + i % 20;  // work under one period
            PresentFrame();
        }
        // 60 frames at 30 fps take 2000 ms; the millisecond clock is allowed one millisecond of
        // rounding per frame, hence 60.
        EXPECT_NEAR(fakePlatform.nowMs - start, 2000, clock == COUNTER ? 1 : 60) << clock;
    }
}

TEST(PresentFrame, DoesNotWaitBeforeTheRateIsSetNorOnItsFirstCall) {
    ResetFakePlatform();
    framePacer.notReady = 1;
    framePacer.enabled = 1;
    framePacer.frameStarted = 0;
    for (int i = 0; i < 3; i++) PresentFrame();
    EXPECT_EQ(fakePlatform.sleepCalls, 0);
    // This also resets the fake platform, so the counts below start from here.
    StartPacer(MILLISECONDS, 25);
    PresentFrame();
    EXPECT_EQ(fakePlatform.sleepCalls, 0);
    PresentFrame();
    // No work passes between the two presents, so the whole 40 ms period is slept.
    EXPECT_EQ(fakePlatform.sleptMs, 40);
    framePacer.enabled = 0;
    PresentFrame();
    PresentFrame();
    EXPECT_EQ(fakePlatform.sleptMs, 40);
    // Two presents with pacing on and two with it off.
    EXPECT_EQ(fakePlatform.safePoints, 4);  // every present, paced or not
    framePacer.enabled = 1;
}

TEST(PresentFrame, CopiesTheViewportOnlyAndOnlyWhenTheCanvasMatchesTheScreen) {
    StartPacer(MILLISECONDS, 25);
    MakeTestCanvas(64, 48, 0xFF000000u);
    PresentFrame();
    EXPECT_EQ(fakePlatform.blits, 1);
    EXPECT_EQ(std::vector<int>(fakePlatform.lastBlit, fakePlatform.lastBlit + 4), (std::vector<int>{0, 0, 64, 48}));
    // The corners are inclusive: 8 to 40 is 33 columns and 4 to 30 is 27 rows.
    SetViewport(8, 4, 40, 30);
    PresentFrame();
    EXPECT_EQ(std::vector<int>(fakePlatform.lastBlit, fakePlatform.lastBlit + 4), (std::vector<int>{8, 4, 33, 27}));
    canvas.matchesScreen = 0;
    PresentFrame();
    EXPECT_EQ(fakePlatform.blits, 2);
    // An unchanged canvas is paced like any frame but not copied again.
    canvas.matchesScreen = 1;
    double slept = fakePlatform.sleptMs;
    int safePoints = fakePlatform.safePoints;
    canvasUnchanged = 1;
    PresentFrame();
    EXPECT_EQ(canvasUnchanged, 0);  // for this frame only
    // Each present uses the flag up, so it has to be set again for the second frame.
    canvasUnchanged = 1;
    PresentFrame();
    EXPECT_EQ(fakePlatform.blits, 2);
    EXPECT_EQ(fakePlatform.sleptMs, slept + 2 * 40);
    EXPECT_EQ(fakePlatform.safePoints, safePoints + 2);
    EXPECT_EQ(framePacer.coarseWait, 1);  // told to the pacer
    // With the flag down again, the canvas is copied and the pacer returns to its exact wait.
    PresentFrame();
    EXPECT_EQ(fakePlatform.blits, 3);
    EXPECT_EQ(framePacer.coarseWait, 0);
    // Canvas and viewport are global, so both are put back before another test draws.
    ShutdownGraphics();
    SetViewport(-1, 0, 0, 0);
}

TEST(ShutdownGraphics, ReleasesTheBackBufferAndDirectDraw) {
    // The vertical blank clock is the one that keeps a DirectDraw object for the shutdown to
    // release.
    StartPacer(VBLANK);
    MakeTestCanvas(16, 8, 0);
    ASSERT_NE(framePacer.vblankClock, nullptr);
    ShutdownGraphics();
    EXPECT_EQ(canvas.pixels, nullptr);
    EXPECT_EQ(canvas.memoryDC, nullptr);
    EXPECT_EQ(framePacer.vblankClock, nullptr);
    EXPECT_EQ(fakePlatform.directDrawReleased, 1);
    // A second shutdown finds the pointers already null and must not release the object twice.
    ShutdownGraphics();
    EXPECT_EQ(fakePlatform.directDrawReleased, 1);
}
