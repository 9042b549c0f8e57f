// The black windows over the monitors the toy does not run on. They are
// owned by mainWindow, so they never get a taskbar button, stay above it and
// go when it goes; topmost, so nothing else comes over them. They never take
// the focus: a click on one activates mainWindow, where the keys then go.
#include "win32/monitors.h"
#include "win32/monitors_internal.h"
#include "win32/front_end.h"

BOOL(WINAPI* enumMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM) = EnumDisplayMonitors;
BOOL(WINAPI* readMonitorInfo)(HMONITOR, LPMONITORINFO) = GetMonitorInfoW;

static const wchar_t COVER_CLASS[] = L"Monitor cover";
static const int MAX_COVERS = 16;  // monitors past these stay uncovered
static HWND covers[MAX_COVERS];
static int coverCount;

static LRESULT CALLBACK CoverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE:  // the click activates the toy, and goes no further
        SetForegroundWindow(mainWindow);
        return MA_NOACTIVATEANDEAT;
    case WM_SETFOCUS:  // activated all the same (Wine may ignore WS_EX_NOACTIVATE)
        SetFocus(mainWindow);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static bool RegisterCoverClass(HINSTANCE instance) {
    WNDCLASSW wc;
    if (GetClassInfoW(instance, COVER_CLASS, &wc)) return true;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = CoverWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = COVER_CLASS;
    return RegisterClassW(&wc) != 0;
}

static BOOL CALLBACK CoverMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM instance) {
    MONITORINFO info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    if (!readMonitorInfo(monitor, &info)) return TRUE;  // gone meanwhile: skipped
    if (info.dwFlags & MONITORINFOF_PRIMARY) return TRUE;
    if (coverCount == MAX_COVERS) return FALSE;
    const RECT& r = info.rcMonitor;
    HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, COVER_CLASS,
                                 L"", WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 mainWindow, nullptr, (HINSTANCE)instance, nullptr);
    if (!cover) return TRUE;
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    covers[coverCount++] = cover;
    return TRUE;
}

void CoverOtherMonitors(HINSTANCE instance) {
    if (!mainWindow || !RegisterCoverClass(instance)) return;
    enumMonitors(nullptr, nullptr, CoverMonitor, (LPARAM)instance);
}

void UncoverMonitors() {
    for (int i = 0; i < coverCount; i++)
        if (IsWindow(covers[i])) DestroyWindow(covers[i]);
    coverCount = 0;
}
