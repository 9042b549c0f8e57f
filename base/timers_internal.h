// What ShowIntro and the intro's wait are made of, for their tests (the
// toy's steps poll IntroShowing instead of waiting).
#pragma once
#include "base/timers.h"

void StartTimer(int slot, int milliseconds, int oneShot, TimerCallback callback);
int StopTimer(int slot);
// Blocks (at safe points) until the intro timer has run out.
void WaitIntro();
