// The seam: every function that a front end supplies to the core. The core
// never names a platform; each front end (win32/, linux/, web/) implements
// all of these, and the tests link one more implementation, the fakes.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "base/errors.h"  // ReportRuntimeError, which most callers know from here

// ---- the screen and the window
// The size of the display the program fills.
void PlatformScreenSize(int* width, int* height);
// Brings the program's window to the top once the intro is up.
void RaiseMainWindow();

// ---- sleep, safe points and window timers
// Blocks for about this long; on the process thread it is also a safe point.
void PlatformSleep(unsigned milliseconds);
// A point where the process thread holds no lock: if the front end has asked it
// to stop, it parks (or ends) here. Does nothing on other threads.
void PlatformSafePoint();
// Arms (or re-arms) a periodic window timer; the front end calls TimerTick(id)
// on its event thread each time it fires. Any thread may call it. 0 on failure.
int PlatformSetTimer(unsigned id, unsigned milliseconds);
int PlatformKillTimer(unsigned id);
// Asks for 1 ms sleep and clock resolution for the rest of the run.
void PlatformBeginTimerPeriod();

// ---- the clocks of frame pacing
// A millisecond clock that wraps at 2^32.
unsigned PlatformMilliseconds();
// A high-resolution counter and its ticks per second; 0 when there is none.
int PlatformCounterFrequency(int64_t* frequency);
int64_t PlatformCounter();
// A vertical-blank clock, the front end's own record: null when the display
// offers none.
struct VblankClock;
VblankClock* PlatformOpenVblankClock();
void PlatformCloseVblankClock(VblankClock* clock);
// Blocks until the end of the next vertical blank.
void PlatformWaitVblank(VblankClock* clock);
// The system's major version, or SYSTEM_VERSION_NONE where the front end has
// no such number; the vertical-blank clock is tried from version 6 on.
const int SYSTEM_VERSION_NONE = 0;
int PlatformSystemVersion();
// The refresh rate of a monitor in Hz, 0 when unknown.
int GetMonitorRefreshRate(int index);

// ---- the back buffer
// Points canvas.pixels at shellSettings.screenWidth x screenHeight pixels,
// bottom-up rows, 16-byte aligned; 0 (and pixels null) on failure.
int CreateBackBuffer();
// Frees the back buffer; canvas.pixels becomes null.
void ReleaseBackBuffer();
// Row y of a back buffer of that size, counted from the top as canvas
// coordinates are, for a front end whose picture runs top-down.
inline const uint8_t* BackBufferRow(const void* pixels, int width, int height, int y) {
    return (const uint8_t*)pixels + (size_t)(height - 1 - y) * (size_t)width * 4;
}
// Copies this rectangle of the back buffer (canvas coordinates, y down) to the
// same place in the window.
void BlitToWindow(int x, int y, int width, int height);
// The same for `count` bands of rows (at most MAX_BLIT_BANDS), each a first
// row and a number of rows, all from column x, `width` wide, in one go.
const int MAX_BLIT_BANDS = 64;
void BlitRowsToWindow(int x, int width, const int32_t* rows, int count);

// ---- image decoding
// A decoded image held by the front end: 32-bit ARGB pixels (bytes blue, green,
// red, alpha), rows top-down, `stride` bytes apart (either sign).
struct ImagePixels {
    const uint8_t* firstRow;
    int32_t stride;
    int32_t width;
    int32_t height;
};
// Decodes the image that the program carries under `name` (case-insensitive)
// and holds its pixels until CloseImagePixels: 1 when held; 0 when it is
// missing or undecodable (nothing held, nothing reported); -1 when no decoder
// can run (already reported).
int OpenImagePixels(const wchar_t* name, ImagePixels* image);
void CloseImagePixels();

// ---- run-time errors (ReportRuntimeError, base/errors.h, calls these)
// Shows text under caption where the user sees it (the Windows program's
// box, which waits for OK; the standard error; the page).
void PlatformShowError(const wchar_t* caption, const wchar_t* text);
// Asks the program to end. The Windows program closes its window: on the
// process thread that ends the thread, and the call does not return. Where
// it returns, the run ends at its next step (runEndRequested).
void PlatformRequestEnd();
