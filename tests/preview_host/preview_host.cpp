// The screen saver's preview box, as the system's settings dialog offers it.
// For each box given, the screen saver is started with "/p <handle>", the test
// looks at the screen for a while, then the box goes away and the screen
// saver's exit is awaited. A box is either a parent window of WIDTHxHEIGHT
// client pixels at the top-left of the screen, destroyed at the end, or
// "desktop": the desktop window, whose preview child is closed at the end.
// Progress goes as name_<box>=value lines to the report file.
//   preview_host.exe REPORT SCREENSAVER SHOW_MS BOX [BOX ...]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static FILE* report;

static void Report(const char* name, int index, long value) {
    fprintf(report, "%s_%d=%ld\n", name, index, value);
    fflush(report);
}

static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Serves messages for the given time.
static void Pump(DWORD milliseconds) {
    DWORD end = GetTickCount() + milliseconds;
    for (;;) {
        DWORD now = GetTickCount();
        if ((LONG)(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// The screen saver's window in the box.
static HWND PreviewWindow(HWND parent, bool desktop) {
    return desktop ? FindWindowExW(parent, nullptr, L"QX : Undarel", nullptr) : GetWindow(parent, GW_CHILD);
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    report = _wfopen(argv[1], L"w");
    if (!report) return 2;
    DWORD showMs = (DWORD)_wtoi(argv[3]);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);  // shows where the preview leaves gaps
    wc.lpszClassName = L"PreviewHostParent";
    if (!RegisterClassW(&wc)) return 3;
    for (int i = 0; 4 + i < argc; i++) {
        bool desktop = wcscmp(argv[4 + i], L"desktop") == 0;
        int width = 0, height = 0;
        HWND parent = GetDesktopWindow();
        if (!desktop) {
            if (swscanf(argv[4 + i], L"%dx%d", &width, &height) != 2) return 2;
            parent = CreateWindowExW(0, wc.lpszClassName, L"Preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                     0, 0, width, height, nullptr, nullptr, instance, nullptr);
            if (!parent) return 4;
            UpdateWindow(parent);
        }
        wchar_t command[1024];
        _snwprintf(command, 1024, L"\"%ls\" /p %lu", argv[2], (unsigned long)(uintptr_t)parent);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 5;
        // Wait for the preview window, then give it time to paint.
        DWORD start = GetTickCount();
        while (!PreviewWindow(parent, desktop) && GetTickCount() - start < 10000) Pump(20);
        HWND child = PreviewWindow(parent, desktop);
        RECT rect = {};
        if (child) GetClientRect(child, &rect);
        Report("child", i, child != nullptr);
        Report("child_width", i, rect.right - rect.left);
        Report("child_height", i, rect.bottom - rect.top);
        Pump(700);
        Report("ready", i, 1);
        Pump(showMs);
        DWORD gone = GetTickCount();
        if (desktop)
            PostMessageW(child, WM_CLOSE, 0, 0);
        else
            DestroyWindow(parent);
        while (GetTickCount() - gone < 5000 && WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) Pump(5);
        DWORD waited = GetTickCount() - gone;
        if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
        DWORD exitCode = 259;
        GetExitCodeProcess(pi.hProcess, &exitCode);
        Report("exit_ms", i, (long)waited);
        Report("exit", i, (long)exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    fclose(report);
    return 0;
}
