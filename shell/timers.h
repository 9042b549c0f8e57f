// The shell's window timers: 256 slots on the main window, identifiers
// TIMER_ID_BASE + slot. The intro timer keeps the intro screen up.
#pragma once
#include <stdint.h>

const int TIMER_ID_BASE = 1347;
const int introDurationMs = 1000;

typedef void (*TimerCallback)();

struct TimerSlot {
    int32_t allocated;
    volatile int32_t state;
    int32_t oneShot;
    TimerCallback callback;
};

extern TimerSlot timerTable[256];
extern int introTimerSlot;

int AllocateTimerSlot();
void StartTimer(int slot, int milliseconds, int oneShot, TimerCallback callback);
int StopTimer(int slot);
// WM_TIMER with the given identifier (foreign identifiers are ignored).
void TimerTick(uintptr_t id);
void ShowIntro();
void WaitIntro();
