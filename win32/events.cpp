// The one window procedure, for the full-screen window and the preview child
// alike: it records input, answers what the shell needs (paint, close, size
// limit, display change, timers) and then calls the application's hook.
#include <windows.h>
#include "canvas/canvas.h"
#include "base/hooks.h"
#include "base/input.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/timers.h"
#include "win32/monitors.h"
#include "win32/front_end.h"

// These globals are shared with the rest of the front end. previewMode must be settled before a
// window is created, since MainWindowProc chooses its branch by it from the first message on. In
// full-screen mode, a null windowDC means there is nothing to blit to yet, or no longer.
HWND mainWindow = nullptr;
HDC windowDC = nullptr;
int previewMode = 0;
HWND previewParent = nullptr;
RECT previewRect = {0, 0, 0, 0};

static void Call(HookFunc hook) {
    if (hook) hook();
}

// The class name is shellSettings.title, so the title must be set before this runs. Returns 0 when
// Windows refuses the class.
ATOM RegisterFullScreenClass(HINSTANCE instance) {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"ICON_MAIN");
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.style = 0;  // no CS_DBLCLKS: a double click is two plain clicks
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = shellSettings.title;
    return RegisterClassW(&wc);
}

ATOM RegisterPreviewClass(HINSTANCE instance) {
    WNDCLASSEXW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;  // 48
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = shellSettings.title;
    return RegisterClassExW(&wc);
}

static LRESULT PreviewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The paint DC stands in windowDC for the painter's call; it is valid only until EndPaint.
        windowDC = BeginPaint(window, &ps);
        if (shellSettings.previewPaint) shellSettings.previewPaint();
        EndPaint(window, &ps);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// MessageBoxW runs its own message loop, so MainWindowProc is entered again while the box is up.
// The close is sent, not posted: the window may be gone when this returns.
static void ShowDisplayChangeBox() {
    MessageBoxW(mainWindow,
                L"Adequate Desktop Resizing or Rotation on the fly - not support.  \n"
                L"Run this program after these operations, please.",
                shellSettings.title, MB_OK);
    SendMessageW(mainWindow, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Hooks take no arguments, so the message's parameters are left here for them, before either
    // branch. A message handled inside another overwrites them.
    lastWParam = wParam;
    lastLParam = lParam;
    if (previewMode) return PreviewWindowProc(window, message, wParam, lParam);

    switch (message) {
    case WM_CREATE:
        // Set before the hook, because CreateWindow has not yet returned the handle at this point.
        mainWindow = window;
        Call(appHooks.onCreate);
        return 0;
    case WM_DESTROY:
        UncoverMonitors();
        // The hook runs before the DC is released, so it can still use windowDC.
        Call(appHooks.onDestroy);
        if (windowDC) {
            ReleaseDC(mainWindow, windowDC);
            windowDC = nullptr;
        }
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        // Before windowDC exists nothing is validated: a later paint comes.
        if (windowDC) {
            PAINTSTRUCT ps;
            // BeginPaint validates the update region; without it Windows would keep sending
            // WM_PAINT. Its DC is not used here.
            BeginPaint(mainWindow, &ps);
            BlitToWindow(0, 0, shellSettings.screenWidth, shellSettings.screenHeight);
            EndPaint(mainWindow, &ps);
        }
        Call(appHooks.onPaint);
        return 0;
    case WM_CLOSE:
        // The process thread is stopped first, because DefWindowProcW destroys the window.
        if (!processFinished) StopProcessThread();
        if (!IsWindow(window)) return 0;  // a nested close has already destroyed it
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETMINMAXINFO: {
        MINMAXINFO* m = (MINMAXINFO*)lParam;
        m->ptMaxTrackSize.x = shellSettings.screenWidth;
        m->ptMaxTrackSize.y = shellSettings.screenHeight;
        return 0;
    }
    case WM_DISPLAYCHANGE:
        // The covers of the old layout could lie over the box, or miss a monitor.
        UncoverMonitors();
        // A memory DC means that a back buffer of the old size exists, so the run ends; before
        // that, covering the monitors anew is enough.
        if (canvas.memoryDC)
            ShowDisplayChangeBox();
        else
            CoverOtherMonitors((HINSTANCE)GetWindowLongPtrW(window, GWLP_HINSTANCE));
        return 0;
    // The system keys (Alt, F10, anything with Alt) come as WM_SYSKEYDOWN and
    // WM_SYSKEYUP, which go to DefWindowProcW.
    case WM_KEYDOWN:
    case WM_KEYUP:
        InputKey((int)wParam, message == WM_KEYDOWN, 0);
        return 0;
    case WM_TIMER:
        TimerTick(wParam);
        return 0;
    case WM_MOUSEMOVE:
        // x is the low word and y the high one: 0x00640032 gives x 50, y 100.
        InputPointerMove((int)(lParam & 0xFFFF), (int)((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // The position in lParam is not passed on; the pointer stays where the last move put it.
        InputButton(BUTTON_LEFT, message == WM_LBUTTONDOWN);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        InputButton(BUTTON_RIGHT, message == WM_RBUTTONDOWN);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        InputButton(BUTTON_MIDDLE, message == WM_MBUTTONDOWN);
        return 0;
    case WM_MOUSEWHEEL:
        InputWheel(GET_WHEEL_DELTA_WPARAM(wParam), GET_KEYSTATE_WPARAM(wParam));
        return 0;
    case WM_COPY:
        Call(appHooks.onCopy);
        return 0;
    case WM_PASTE:
        Call(appHooks.onPaste);
        return 0;
    case WM_SHELL_SET_TIMER:
        // SetTimer must be called on the thread that owns the window, which this procedure runs
        // on. With no callback given, the ticks come back as WM_TIMER with the same id in wParam.
        SetTimer(window, (UINT_PTR)wParam, (UINT)lParam, nullptr);
        return 0;
    case WM_SHELL_KILL_TIMER:
        KillTimer(window, (UINT_PTR)wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
