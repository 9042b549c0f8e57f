// The seam's Linux side: the toy's screen is the window it draws into; the
// clocks are the monotonic clock; there is no vertical-blank clock, so the
// pacer counts (30 frames a second, 25 on a 50, 75 or 100 Hz display). The
// back buffer is in backbuffer.cpp.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include "base/platform.h"
#include "base/timers.h"
#include "linux/front_end.h"
#include "linux/scale.h"
#include "media/frame_rate.h"

FrontEnd frontEnd;

void PlatformScreenSize(int* width, int* height) {
    *width = ScaledSide(frontEnd.width, frontEnd.scale);
    *height = ScaledSide(frontEnd.height, frontEnd.scale);
}

void RaiseMainWindow() {
    if (!frontEnd.foreign) SdlRaise();
}

static int64_t Microseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

void PlatformSleep(unsigned milliseconds) {
    // Sleep(0) gives the processor away; a bare sched_yield on an idle core
    // returns at once and the pacer's last millisecond would spin, so it
    // sleeps a tenth of a millisecond instead.
    timespec t = {(time_t)(milliseconds / 1000), milliseconds ? (long)(milliseconds % 1000) * 1000000L : 100000L};
    const int64_t began = frameRateShown ? Microseconds() : 0;
    while (nanosleep(&t, &t) != 0 && !frontEnd.stopRequested) {
    }
    if (frameRateShown) FrameRateIdle((double)(Microseconds() - began) * 1e-6);
}

// One thread draws and pumps the window: there is nothing to stop at.
void PlatformSafePoint() {}

void PlatformBeginTimerPeriod() {}

// Window timers: periodic until killed, ticked by the pumps.
struct PendingTimer {
    unsigned id;
    unsigned periodMs;
    int64_t due;  // microseconds
};
static const int MAX_TIMERS = 16;
static PendingTimer timers[MAX_TIMERS];

int PlatformSetTimer(unsigned id, unsigned milliseconds) {
    PendingTimer* free = nullptr;
    for (PendingTimer& t : timers) {
        if (t.id == id) free = &t;  // re-arming replaces
        else if (!t.id && !free) free = &t;
    }
    if (!free || !id) return 0;
    *free = {id, milliseconds ? milliseconds : 1, Microseconds() + (int64_t)(milliseconds ? milliseconds : 1) * 1000};
    return 1;
}

int PlatformKillTimer(unsigned id) {
    for (PendingTimer& t : timers)
        if (t.id == id && id) {
            t.id = 0;
            return 1;
        }
    return 0;
}

void TickDueTimers() {
    const int64_t now = Microseconds();
    for (PendingTimer& t : timers)
        if (t.id && now >= t.due) {
            const unsigned id = t.id;
            t.due = now + (int64_t)t.periodMs * 1000;
            TimerTick(id);  // may kill this timer
        }
}

unsigned PlatformMilliseconds() { return (unsigned)(Microseconds() / 1000); }

int PlatformCounterFrequency(int64_t* frequency) {
    *frequency = 1000000;
    return 1;
}

int64_t PlatformCounter() { return Microseconds(); }

VblankClock* PlatformOpenVblankClock() { return nullptr; }
void PlatformCloseVblankClock(VblankClock*) {}
void PlatformWaitVblank(VblankClock*) {}

// No version of Linux offers the vertical-blank clock.
int PlatformSystemVersion() { return SYSTEM_VERSION_NONE; }

int GetMonitorRefreshRate(int index) { return index == 0 ? SdlRefreshRate() : 0; }

// The Windows program's box: here the standard error.
void PlatformShowError(const wchar_t* caption, const wchar_t* text) {
    fprintf(stderr, "undarel: %ls: %ls\n", caption, text);
    fflush(stderr);
}

// The loop ends at the run's next step, and the program with 1.
void PlatformRequestEnd() {}
