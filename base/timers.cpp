// The shell's timer table: 256 window-timer slots on the main window. The
// platform layer arms the window timer on the thread that owns the window, so
// StartTimer may be called from the process thread (the intro timer is).
#include "base/timers.h"
#include "base/timers_internal.h"
#include "base/platform.h"
#include "base/settings.h"

TimerSlot timerTable[256];
int introTimerSlot = -1;

int AllocateTimerSlot() {
    for (int s = 255; s >= 0; s--)
        if (!timerTable[s].allocated) {
            timerTable[s].allocated = 1;
            return s;
        }
    return -1;
}

void StartTimer(int slot, int milliseconds, int oneShot, TimerCallback callback) {
    if (slot < 0 || slot > 255) return;
    TimerSlot& t = timerTable[slot];
    // Armed before the window timer exists, so that no tick can find it idle.
    t.oneShot = oneShot;
    t.state = 1;
    if (callback) t.callback = callback;
    PlatformSetTimer((unsigned)(slot + TIMER_ID_BASE), (unsigned)milliseconds);
}

int StopTimer(int slot) {
    if (slot < 0 || slot > 255) return 0;
    int result = PlatformKillTimer((unsigned)(slot + TIMER_ID_BASE));
    timerTable[slot].state = 0;
    return result;
}

void TimerTick(uintptr_t id) {
    if (id < (uintptr_t)TIMER_ID_BASE || id > (uintptr_t)TIMER_ID_BASE + 255) return;
    int s = (int)(id - TIMER_ID_BASE);
    TimerSlot& t = timerTable[s];
    t.state = 1 - t.state;
    if (t.oneShot) StopTimer(s);
    if (t.callback) t.callback();
}

void ShowIntro() {
    if (!shellSettings.intro) return;
    shellSettings.intro();
    StartTimer(introTimerSlot, introDurationMs, 1, nullptr);
}

int IntroShowing() {
    return shellSettings.intro && introTimerSlot >= 0 && timerTable[introTimerSlot].state;
}

void WaitIntro() {
    while (IntroShowing()) {
        PlatformSafePoint();
        PlatformSleep(100);
    }
}
