// The program's entry: the start-up order, the run mode from the command line,
// the one window of either mode and the message loop.
#include <windows.h>
#include <shellapi.h>
#include "base/hooks.h"
#include "base/settings.h"
#include "toy/toy.h"
#include "win32/command_line.h"
#include "win32/monitors.h"
#include "win32/front_end.h"
#include "win32/front_end_internal.h"

// Runs the program from registration to exit code. WinMain registers the toy first, since that
// fills shellSettings, which the later steps read; then the command line sets previewMode, which
// picks the window to create. The full-screen path also starts the process thread, while the
// preview paints from the main thread. Both then share one message loop, whose quit code becomes
// the exit code.
void ShellStartup() {
    StartFramework();
    RegisterApplication();
}

int ParseCommandLine() {
    previewMode = 0;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // A failed split passes a count of 0, so the null argv is never indexed.
    RunModeChoice choice = ChooseRunMode(argv ? argc : 0, argv);
    if (argv) LocalFree(argv);
    switch (choice.mode) {
    case RUN_FULL_SCREEN:
        return 0;
    case RUN_PREVIEW:
        previewParent = (HWND)choice.previewParent;
        previewMode = 1;
        return 0;
    case RUN_EXIT:
        return 1;
    case RUN_HELP:
        break;
    }
    // No window exists yet at start-up, so mainWindow is null and the box has no owner.
    MessageBoxW(mainWindow, shellSettings.helpText, shellSettings.helpCaption, MB_OK);
    return 1;
}

// The preview ends with WM_DESTROY when its box destroys it. A box whose
// process ends without destroying it (killed, or ExitProcess) takes the
// preview window with it and no message comes: the box is looked at on a
// timer of the thread, once a frame period of the toy (30 a second), and the
// run ends as soon as it is gone.
static const UINT PREVIEW_WATCH_MS = 1000 / 30;

static void CALLBACK WatchPreviewBox(HWND, UINT, UINT_PTR, DWORD) {
    if (!IsWindow(previewParent) || !IsWindow(mainWindow)) PostQuitMessage(0);
}

// Without a window there would be nothing to end the message loop: every
// failure to get one ends the program with 0.
static int CreatePreviewWindow(HINSTANCE instance) {
    if (!IsWindow(previewParent)) return 0;
    GetClientRect(previewParent, &previewRect);
    if (!RegisterPreviewClass(instance)) return 0;
    mainWindow = CreateWindowExW(0, shellSettings.title, shellSettings.title,
                                 WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                                 previewRect.right - previewRect.left,
                                 previewRect.bottom - previewRect.top, previewParent, nullptr,
                                 instance, nullptr);
    if (!mainWindow) return 0;
    SetTimer(nullptr, 0, PREVIEW_WATCH_MS, WatchPreviewBox);
    return 1;
}

int CreateFullScreenWindow(HINSTANCE instance, int show) {
    if (!RegisterFullScreenClass(instance)) return 0;
    if (appHooks.beforeCreateWindow) appHooks.beforeCreateWindow();
    // Centres the window: a 1920 wide screen and a 640 wide window give 960 - 320 = 640. A window
    // larger than the screen gets a negative origin.
    int x = GetSystemMetrics(SM_CXSCREEN) / 2 - shellSettings.screenWidth / 2;
    int y = GetSystemMetrics(SM_CYSCREEN) / 2 - shellSettings.screenHeight / 2;
    HWND window = CreateWindowExW(0, shellSettings.title, shellSettings.title, WS_POPUP, x, y,
                                  shellSettings.screenWidth, shellSettings.screenHeight, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return 0;
    mainWindow = window;
    ShowWindow(mainWindow, show);
    UpdateWindow(mainWindow);
    CoverOtherMonitors(instance);
    // Must precede the process thread: BlitToWindow drops frames while windowDC is null.
    windowDC = GetDC(mainWindow);
    StartProcessThread();
    ShowCursor(TRUE);
    return 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    ShellStartup();
    if (ParseCommandLine()) return 0;
    if (previewMode ? !CreatePreviewWindow(instance) : !CreateFullScreenWindow(instance, show)) return 0;
    if (appHooks.beforeMessageLoop) appHooks.beforeMessageLoop();
    MSG msg;
    msg.wParam = 0;
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (!previewMode && windowDC) {
        ReleaseDC(mainWindow, windowDC);
        windowDC = nullptr;
    }
    JoinProcessThread();
    return (int)msg.wParam;
}
