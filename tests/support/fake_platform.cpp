/*
 * Stands in for the platform layer with one shared record, whose fields script the answers and
 * collect counts and last arguments of calls. Time stands still unless a sleep, a vertical-blank
 * wait or a test moves it, and both clocks derive from the same value, so they agree. Without a
 * reset, settings and counts carry over into the next test.
 */
#include "tests/support/fake_platform.h"
#include <math.h>
#include "base/errors.h"
#include "base/platform.h"

FakePlatform fakePlatform;

void ResetFakePlatform() {
    fakePlatform = FakePlatform();
    // This flag lives outside the record and needs its own reset.
    runEndRequested = 0;
}

void PlatformScreenSize(int* width, int* height) {
    *width = fakePlatform.screenWidth;
    *height = fakePlatform.screenHeight;
}

void PlatformSleep(unsigned milliseconds) {
    fakePlatform.sleepCalls++;
    fakePlatform.sleptMs += milliseconds;
    // A zero sleep still advances the clock a little, so a loop that yields until a deadline can
    // end.
    fakePlatform.nowMs += milliseconds ? milliseconds : fakePlatform.yieldMs;
    // Runs last, so the hook sees the time after the sleep.
    if (fakePlatform.onSleep) fakePlatform.onSleep();
}

void RaiseMainWindow() { fakePlatform.windowRaises++; }

void PlatformSafePoint() { fakePlatform.safePoints++; }

void PlatformBeginTimerPeriod() {}

int PlatformSetTimer(unsigned id, unsigned milliseconds) {
    fakePlatform.timersSet++;
    fakePlatform.lastTimerId = id;
    fakePlatform.lastTimerMs = milliseconds;
    return 1;
}

int PlatformKillTimer(unsigned id) {
    fakePlatform.timersKilled++;
    fakePlatform.lastTimerId = id;
    return 1;
}

// Going through int64_t makes large times wrap at 32 bits; converting such a double straight to
// unsigned would be undefined.
unsigned PlatformMilliseconds() { return (unsigned)(int64_t)floor(fakePlatform.nowMs); }

int PlatformCounterFrequency(int64_t* frequency) {
    *frequency = fakePlatform.counterWorks ? fakePlatform.counterFrequency : 0;
    return fakePlatform.counterWorks;
}

int64_t PlatformCounter() {
    // At 10000000 ticks a second, 2.5 ms reads as 25000.
    return (int64_t)floor(fakePlatform.nowMs * (double)fakePlatform.counterFrequency / 1000.0);
}

VblankClock* PlatformOpenVblankClock() {
    if (!fakePlatform.directDrawWorks) return nullptr;
    fakePlatform.directDrawCreated++;
    // Only a non-null token: the close and wait functions here ignore their argument.
    return (VblankClock*)&fakePlatform;
}

void PlatformCloseVblankClock(VblankClock*) { fakePlatform.directDrawReleased++; }

// Blocks until the end of the next vertical blank of a display with the given period.
void PlatformWaitVblank(VblankClock*) {
    fakePlatform.vblankWaits++;
    double p = fakePlatform.vblankPeriodMs;
    // Moves to the next multiple of the period, strictly later even when already on one: with
    // period 16, 40 goes to 48 and 48 to 64. The 1e-9 absorbs rounding just below a multiple.
    if (p > 0) fakePlatform.nowMs = (floor(fakePlatform.nowMs / p + 1e-9) + 1) * p;
}

int PlatformSystemVersion() { return fakePlatform.osMajor; }
int GetMonitorRefreshRate(int index) { return index == 0 ? fakePlatform.refreshRate : 0; }

void BlitToWindow(int x, int y, int width, int height) {
    fakePlatform.blits++;
    fakePlatform.lastBlit[0] = x;
    fakePlatform.lastBlit[1] = y;
    fakePlatform.lastBlit[2] = width;
    fakePlatform.lastBlit[3] = height;
    if (fakePlatform.onBlit) fakePlatform.onBlit(x, y, width, height);
}

void BlitRowsToWindow(int x, int width, const int32_t* rows, int count) {
    // Rows are pairs of top and height, and each counts as a separate blit.
    for (int i = 0; i < count; i++) BlitToWindow(x, rows[2 * i], width, rows[2 * i + 1]);
}

void PlatformShowError(const wchar_t*, const wchar_t* text) {
    fakePlatform.runtimeErrors++;
    fakePlatform.lastRuntimeError = text;
}

void PlatformRequestEnd() { fakePlatform.endRequests++; }
