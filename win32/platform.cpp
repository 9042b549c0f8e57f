// The seam's Windows side: screen metrics, raising the window, window timers,
// the clocks and DirectDraw of frame pacing, the refresh-rate query, and the
// copy of the back buffer to the window.
#include <windows.h>
#include <ddraw.h>
#include <mmsystem.h>
#include "canvas/canvas.h"
#include "base/platform.h"
#include "win32/front_end.h"
#include "win32/front_end_internal.h"

void PlatformScreenSize(int* width, int* height) {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
}

void PlatformBeginTimerPeriod() { timeBeginPeriod(1); }

// The toy's window goes to the top of the z-order once the intro is up.
void RaiseMainWindow() { SetWindowPos(mainWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

static bool OnWindowThread() {
    return GetWindowThreadProcessId(mainWindow, nullptr) == GetCurrentThreadId();
}

int PlatformSetTimer(unsigned id, unsigned milliseconds) {
    if (!mainWindow) return 0;
    if (OnWindowThread()) return SetTimer(mainWindow, id, milliseconds, nullptr) != 0;
    return PostMessageW(mainWindow, WM_SHELL_SET_TIMER, id, (LPARAM)milliseconds) != 0;
}

int PlatformKillTimer(unsigned id) {
    if (!mainWindow) return 0;
    if (OnWindowThread()) return KillTimer(mainWindow, id) != 0;
    return PostMessageW(mainWindow, WM_SHELL_KILL_TIMER, id, 0) != 0;
}

unsigned PlatformMilliseconds() { return timeGetTime(); }

int PlatformCounterFrequency(int64_t* frequency) {
    LARGE_INTEGER f;
    int ok = QueryPerformanceFrequency(&f) != 0;
    *frequency = ok ? f.QuadPart : 0;
    return ok;
}

int64_t PlatformCounter() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

// The vertical-blank clock is the default DirectDraw object.
VblankClock* PlatformOpenVblankClock() {
    IDirectDraw* dd = nullptr;
    if (DirectDrawCreate(nullptr, &dd, nullptr) != DD_OK) return nullptr;
    return (VblankClock*)dd;
}

void PlatformCloseVblankClock(VblankClock* clock) { ((IDirectDraw*)clock)->Release(); }

void PlatformWaitVblank(VblankClock* clock) {
    ((IDirectDraw*)clock)->WaitForVerticalBlank(DDWAITVB_BLOCKEND, nullptr);
}

int PlatformSystemVersion() { return GetOsMajorVersion(); }

int GetOsMajorVersion() {
    OSVERSIONINFOW v;
    ZeroMemory(&v, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;  // 276
    GetVersionExW(&v);
    return (int)v.dwMajorVersion;
}

// Display frequencies in the order EnumDisplayMonitors reports the monitors;
// monitors past the sixteenth are counted but not recorded.
static const int MONITOR_SLOTS = 16;
static int monitorRefreshRates[MONITOR_SLOTS];
static int monitorCount;

static BOOL CALLBACK RecordMonitorRate(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXW info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;  // 104
    int hz = 0;
    if (GetMonitorInfoW(monitor, &info)) {
        DEVMODEW mode;
        ZeroMemory(&mode, sizeof mode);
        mode.dmSize = sizeof mode;  // 220
        mode.dmDriverExtra = 0;
        mode.dmFields = DM_DISPLAYFREQUENCY;
        if (EnumDisplaySettingsExW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode, EDS_RAWMODE))
            hz = (int)mode.dmDisplayFrequency;
    }
    if (monitorCount < MONITOR_SLOTS) monitorRefreshRates[monitorCount] = hz;
    monitorCount++;
    return TRUE;
}

int GetMonitorRefreshRate(int index) {
    if (index < 0 || index >= MONITOR_SLOTS) return 0;
    monitorCount = 0;
    monitorRefreshRates[index] = 0;
    EnumDisplayMonitors(nullptr, nullptr, RecordMonitorRate, 0);
    return monitorRefreshRates[index];
}

void BlitToWindow(int x, int y, int width, int height) {
    if (!canvas.memoryDC || !windowDC) return;
    BitBlt(windowDC, x, y, width, height, (HDC)canvas.memoryDC, x, y, SRCCOPY);
    // Wine shows what was drawn into a window when the window's own thread
    // next goes idle; wake it, or a frame presented from the process thread
    // may never reach the screen. A no-op message costs nothing on Windows.
    if (!OnWindowThread()) PostMessageW(mainWindow, WM_NULL, 0, 0);
}

// One copy through a clip region of the bands: each copy to a window costs
// Wine a round trip to its server, more than copying the rows in between. The
// region goes on a DC of its own, so that a repaint on the window's thread
// through windowDC meanwhile is never clipped by it.
static struct {
    RGNDATAHEADER header;
    RECT rects[MAX_BLIT_BANDS];
} blitRegion;

void BlitRowsToWindow(int x, int width, const int32_t* rows, int count) {
    if (!canvas.memoryDC || !windowDC || count <= 0) return;
    if (count > MAX_BLIT_BANDS) count = MAX_BLIT_BANDS;
    int top = rows[0], bottom = rows[2 * count - 2] + rows[2 * count - 1];
    for (int i = 0; i < count; i++)
        blitRegion.rects[i] = {x, rows[2 * i], x + width, rows[2 * i] + rows[2 * i + 1]};
    blitRegion.header = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, (DWORD)count, (DWORD)(count * sizeof(RECT)),
                         {x, top, x + width, bottom}};
    HRGN region = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + count * sizeof(RECT), (const RGNDATA*)&blitRegion);
    HDC dc = region ? GetDC(mainWindow) : nullptr;
    if (!dc) {
        if (region) DeleteObject(region);
        BlitToWindow(x, top, width, bottom - top);
        return;
    }
    SelectClipRgn(dc, region);
    BitBlt(dc, x, top, width, bottom - top, (HDC)canvas.memoryDC, x, top, SRCCOPY);
    ReleaseDC(mainWindow, dc);
    DeleteObject(region);
    if (!OnWindowThread()) PostMessageW(mainWindow, WM_NULL, 0, 0);
}
