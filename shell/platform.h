// The thin seam between the platform-free code and Windows. The program links
// the *_win32.cpp implementations; the native tests link fakes.
#pragma once
#include <stdint.h>

void PlatformScreenSize(int* width, int* height);
// On the process thread a sleep is also a safe point (see PlatformSafePoint).
void PlatformSleep(unsigned milliseconds);
// A point where the process thread holds no lock: if the main thread has asked
// it to stop, it parks here for good. Does nothing on other threads.
void PlatformSafePoint();

// Window timers of the main window (identifiers 1347 + slot).
int PlatformSetTimer(unsigned id, unsigned milliseconds);
int PlatformKillTimer(unsigned id);

// Clocks and the display, for frame pacing.
unsigned PlatformMilliseconds();                     // timeGetTime
int PlatformCounterFrequency(int64_t* frequency);    // QueryPerformanceFrequency
int64_t PlatformCounter();                           // QueryPerformanceCounter
void* PlatformCreateDirectDraw();                    // null on failure
void PlatformReleaseDirectDraw(void* directDraw);
void PlatformWaitVerticalBlank(void* directDraw);
int GetOsMajorVersion();
int GetMonitorRefreshRate(int index);
// BitBlt from the canvas's memory DC to the window DC, same rectangle both sides.
void BlitToWindow(int x, int y, int width, int height);
void PlatformBeginTimerPeriod();                     // timeBeginPeriod(1)
