/*
 * Exercises the timer table without real time: the tests start slots, call TimerTick by hand with
 * a window timer identifier, and read the result from timerTable and the counters in fakePlatform.
 * Both are globals shared by the tests, so the fixture resets them before each one. The intro
 * tests go one step further and let the fake sleep deliver the tick that ends WaitIntro.
 */
#include <gtest/gtest.h>
#include <vector>
#include "base/settings.h"
#include "base/timers.h"
#include "base/timers_internal.h"
#include "tests/support/fake_platform.h"

class TimerTable : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakePlatform();
        for (TimerSlot& t : timerTable) t = TimerSlot();
        ticks.clear();
    }
    static std::vector<int> ticks;
    // Records the state of slot 7 only, so a test that reads ticks must start that slot. It is
    // static so that it can be passed as a plain function pointer.
    static void CountTick() { ticks.push_back((int)timerTable[7].state); }
};
std::vector<int> TimerTable::ticks;

TEST_F(TimerTable, SlotsAreHandedOutFromTheTopUntilNoneIsLeft) {
    EXPECT_EQ(AllocateTimerSlot(), 255);
    EXPECT_EQ(AllocateTimerSlot(), 254);
    for (int i = 2; i < 256; i++) ASSERT_EQ(AllocateTimerSlot(), 255 - i);
    EXPECT_EQ(AllocateTimerSlot(), -1);
    EXPECT_EQ(AllocateTimerSlot(), -1);
}

TEST_F(TimerTable, StartArmsTheWindowTimerOfTheSlot) {
    StartTimer(7, 250, 0, CountTick);
    EXPECT_EQ(fakePlatform.timersSet, 1);
    // The identifier is the slot number plus 1347: slot 7 gives 1354, slot 3 gives 1350 and slot
    // 255 gives 1602.
    EXPECT_EQ(fakePlatform.lastTimerId, 1354u);
    EXPECT_EQ(fakePlatform.lastTimerMs, 250u);
    EXPECT_EQ(timerTable[7].state, 1);
}

TEST_F(TimerTable, PeriodicTimerTurnsItsStateOverOnEveryTick) {
    StartTimer(7, 10, 0, CountTick);
    for (int i = 0; i < 4; i++) TimerTick(1354);
    // Starting sets the state to 1 and a tick flips it before the callback runs, so the first
    // value recorded is 0.
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 0, 1}));  // the callback sees the new state
    EXPECT_EQ(fakePlatform.timersKilled, 0);
}

TEST_F(TimerTable, OneShotTimerStopsAtItsFirstTick) {
    StartTimer(7, 10, 1, CountTick);
    TimerTick(1354);
    EXPECT_EQ(timerTable[7].state, 0);
    EXPECT_EQ(fakePlatform.timersKilled, 1);
    EXPECT_EQ(fakePlatform.lastTimerId, 1354u);
    EXPECT_EQ(ticks, (std::vector<int>{0}));
}

TEST_F(TimerTable, NullCallbackKeepsTheEarlierOne) {
    StartTimer(7, 10, 0, CountTick);
    StartTimer(7, 10, 0, nullptr);
    TimerTick(1354);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerTable, ForeignIdentifiersAreIgnored) {
    for (int s = 0; s < 256; s++) timerTable[s].state = 1;
    // 1346 and 1603 lie just outside the 256 identifiers 1347 to 1602.
    for (uintptr_t id : {0u, 1u, 1346u, 1603u, 5000u, 0xFFFFFFFFu}) TimerTick(id);
    for (int s = 0; s < 256; s++) ASSERT_EQ(timerTable[s].state, 1) << s;
    EXPECT_EQ(fakePlatform.timersKilled, 0);
    TimerTick(1347);  // the edges of the range are the shell's own
    TimerTick(1602);
    EXPECT_EQ(timerTable[0].state, 0);
    EXPECT_EQ(timerTable[255].state, 0);
}

TEST_F(TimerTable, StopTimerKillsAndClears) {
    StartTimer(3, 10, 0, nullptr);
    EXPECT_EQ(StopTimer(3), 1);
    EXPECT_EQ(timerTable[3].state, 0);
    EXPECT_EQ(fakePlatform.lastTimerId, 1350u);
}

static int introCalls = 0;
static void Intro() { introCalls++; }
// The main thread's tick, once a second of fake time has passed.
static void TickIntroWhenDue() {
    // Compares the clock with the interval itself, which works because the intro starts at fake
    // time 0. The state test keeps later sleeps from ticking a slot that has already stopped.
    if (fakePlatform.nowMs >= fakePlatform.lastTimerMs && timerTable[introTimerSlot].state)
        TimerTick((uintptr_t)(introTimerSlot + TIMER_ID_BASE));
}

TEST_F(TimerTable, IntroStaysUpForItsSecondThenWaitIntroReturns) {
    introTimerSlot = AllocateTimerSlot();
    ASSERT_EQ(introTimerSlot, 255);
    shellSettings.intro = Intro;
    introCalls = 0;
    ShowIntro();
    EXPECT_EQ(introCalls, 1);
    EXPECT_EQ(fakePlatform.lastTimerId, 1602u);
    EXPECT_EQ(fakePlatform.lastTimerMs, 1000u);
    fakePlatform.onSleep = TickIntroWhenDue;
    WaitIntro();
    EXPECT_GE(fakePlatform.nowMs, 1000);
    EXPECT_LE(fakePlatform.nowMs, 1100);
    EXPECT_EQ(fakePlatform.timersKilled, 1);
    EXPECT_GE(fakePlatform.safePoints, 10);  // every poll is a place to stop
    shellSettings.intro = nullptr;
}

TEST_F(TimerTable, WithoutAnIntroNothingIsShownOrAwaited) {
    introTimerSlot = AllocateTimerSlot();
    shellSettings.intro = nullptr;
    // Marks the slot as running, so a wait that looked at the state alone would sleep here.
    timerTable[introTimerSlot].state = 1;
    ShowIntro();
    WaitIntro();
    EXPECT_EQ(fakePlatform.timersSet, 0);
    EXPECT_EQ(fakePlatform.sleepCalls, 0);
}
