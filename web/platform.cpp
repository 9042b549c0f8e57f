// The platform seam's browser side: the page's size in device pixels, window
// timers as intervals, the page's clock, and the run-time error shown over the
// page. Nothing here blocks: the toy runs one frame per animation callback.
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <wchar.h>
#include "base/platform.h"
#include "base/settings.h"
#include "base/timers.h"
#include "base/utf8.h"
#include "web/front_end.h"

int pageWidth = 0, pageHeight = 0;

EM_JS(int, PageWidth, (), { return undarelPage.size()[0]; });
EM_JS(int, PageHeight, (), { return undarelPage.size()[1]; });
EM_JS(void, ShowRuntimeError, (const char* text), { undarelPage.error(UTF8ToString(text)); });

void PlatformScreenSize(int* width, int* height) {
    pageWidth = PageWidth();
    pageHeight = PageHeight();
    *width = pageWidth;
    *height = pageHeight;
}

int WindowLeft() { return pageWidth / 2 - shellSettings.screenWidth / 2; }
int WindowTop() { return pageHeight / 2 - shellSettings.screenHeight / 2; }

// The page never blocks: a wait is the animation callbacks' (main.cpp).
void PlatformSleep(unsigned) {}
void PlatformSafePoint() {}
void PlatformBeginTimerPeriod() {}
void RaiseMainWindow() {}

// Window timers repeat until killed, as on Windows; one interval per slot.
static long intervals[256];

static void FireTimer(void* id) { TimerTick((uintptr_t)id); }

int PlatformSetTimer(unsigned id, unsigned milliseconds) {
    unsigned slot = id - TIMER_ID_BASE;
    if (slot > 255) return 0;
    if (intervals[slot]) emscripten_clear_interval(intervals[slot]);
    intervals[slot] = emscripten_set_interval(FireTimer, milliseconds, (void*)(uintptr_t)id);
    return 1;
}

int PlatformKillTimer(unsigned id) {
    unsigned slot = id - TIMER_ID_BASE;
    if (slot > 255 || !intervals[slot]) return 0;
    emscripten_clear_interval(intervals[slot]);
    intervals[slot] = 0;
    return 1;
}

unsigned PlatformMilliseconds() { return (unsigned)(uint64_t)emscripten_get_now(); }

// The page cannot block, so it offers no clock to wait on to the tick: frame
// pacing keeps to the millisecond clock, whose wait is the sleep above, which
// returns at once. The step clock of the animation callbacks is the page's wait.
int PlatformCounterFrequency(int64_t* frequency) {
    *frequency = 0;
    return 0;
}

int64_t PlatformCounter() { return 0; }

// No vertical-blank waiting: the animation callbacks are the display's clock.
VblankClock* PlatformOpenVblankClock() { return nullptr; }
void PlatformCloseVblankClock(VblankClock*) {}
void PlatformWaitVblank(VblankClock*) {}
int PlatformSystemVersion() { return SYSTEM_VERSION_NONE; }
int GetMonitorRefreshRate(int) { return 0; }

// The message over the page, as UTF-8 (the page has its own caption).
void PlatformShowError(const wchar_t*, const wchar_t* text) {
    static char utf8[1024];
    Utf8FromWide(text, utf8, sizeof utf8);
    ShowRuntimeError(utf8);
}

// The loop ends at the run's next step.
void PlatformRequestEnd() {}
