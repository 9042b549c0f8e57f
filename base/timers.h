// The shell's window timers: 256 slots on the main window, identifiers
// TIMER_ID_BASE + slot. The intro timer keeps the intro screen up.
#pragma once
#include <stdint.h>
#include "base/shared_word.h"

const int TIMER_ID_BASE = 1347;
const int introDurationMs = 1000;

typedef void (*TimerCallback)();

struct TimerSlot {
    int32_t allocated = 0;
    SharedWord state = 0;  // flips on every tick; a one-shot timer ends at 0
    int32_t oneShot = 0;
    TimerCallback callback = nullptr;
};

extern TimerSlot timerTable[256];
extern int introTimerSlot;

int AllocateTimerSlot();
// WM_TIMER with the given identifier (foreign identifiers are ignored).
void TimerTick(uintptr_t id);
void ShowIntro();
// Non-zero while the intro timer runs.
int IntroShowing();
