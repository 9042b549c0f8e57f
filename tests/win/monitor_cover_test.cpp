// The black windows over the monitors the toy does not run on, from a fake
// monitor list (Wine on Xvfb has one monitor), through the full-screen start
// and the real window procedure, up to every way the program ends.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <vector>
#include "base/hooks.h"
#include "base/input.h"
#include "base/platform.h"
#include "base/settings.h"
#include "canvas/canvas.h"
#include "win32/monitors.h"
#include "win32/monitors_internal.h"
#include "win32/front_end.h"
#include "win32/front_end_internal.h"

struct FakeMonitor {
    RECT rect;
    bool primary;
    bool readable;
};
static std::vector<FakeMonitor> fakeMonitors;

static BOOL WINAPI FakeEnumMonitors(HDC, LPCRECT, MONITORENUMPROC proc, LPARAM data) {
    for (size_t i = 0; i < fakeMonitors.size(); i++) {
        RECT r = fakeMonitors[i].rect;
        if (!proc((HMONITOR)(i + 1), nullptr, &r, data)) break;
    }
    return TRUE;
}

static BOOL WINAPI FakeMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
    size_t i = (size_t)monitor - 1;
    if (i >= fakeMonitors.size() || !fakeMonitors[i].readable) return FALSE;
    if (info->cbSize < sizeof(MONITORINFO)) return FALSE;
    info->rcMonitor = info->rcWork = fakeMonitors[i].rect;
    info->dwFlags = fakeMonitors[i].primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

// The primary one listed second, so that the order does not pick it, and one
// that is gone by the time its rectangle is asked for.
static const std::vector<FakeMonitor> THREE_MONITORS = {
    {{1920, 0, 3200, 1024}, false, true},
    {{0, 0, 1920, 1080}, true, true},
    {{5000, 0, 6000, 800}, false, false},
    {{-1280, 0, 0, 1024}, false, true},
};
static const std::vector<RECT> THREE_MONITOR_COVERS = {{-1280, 0, 0, 1024}, {1920, 0, 3200, 1024}};

static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
static std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

static bool IsDialog(HWND w) {
    wchar_t name[16];
    return GetClassNameW(w, name, 16) && lstrcmpW(name, L"#32770") == 0;
}

static BOOL CALLBACK CollectVisible(HWND w, LPARAM list) {
    if (IsWindowVisible(w)) ((std::vector<HWND>*)list)->push_back(w);
    return TRUE;
}

static std::vector<HWND> VisibleWindowsOf(DWORD thread) {
    std::vector<HWND> windows;
    EnumThreadWindows(thread, CollectVisible, (LPARAM)&windows);
    return windows;
}

// The visible windows that mainWindow owns on its thread, message boxes aside.
static std::vector<HWND> Covers() {
    std::vector<HWND> covers;
    for (HWND w : VisibleWindowsOf(GetWindowThreadProcessId(mainWindow, nullptr)))
        if (GetWindow(w, GW_OWNER) == mainWindow && !IsDialog(w)) covers.push_back(w);
    return covers;
}

static std::vector<RECT> CoverRects() {
    std::vector<RECT> rects;
    for (HWND w : Covers()) {
        RECT r;
        GetWindowRect(w, &r);
        rects.push_back(r);
    }
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    return rects;
}

// WinMain's message loop, for at most ms: true when it ended with WM_QUIT.
static bool RunUntilQuit(DWORD ms) {
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < ms) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return true;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
}

// Presses OK on the first message box of this process, as a person would,
// after counting the covers that are up while it shows.
static volatile LONG coversWhileBox;
static BOOL CALLBACK FindBox(HWND w, LPARAM found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(w) || !IsDialog(w)) return TRUE;
    *(HWND*)found = w;
    return FALSE;
}
static DWORD WINAPI CloseTheBox(LPVOID) {
    for (int i = 0; i < 1000; i++) {
        HWND box = nullptr;
        EnumWindows(FindBox, (LPARAM)&box);
        if (box) {
            coversWhileBox = (LONG)Covers().size();
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(10);
    }
    return 1;
}

class MonitorCovers : public ::testing::Test {
protected:
    void SetUp() override {
        instance = GetModuleHandleW(nullptr);
        oldTitle = shellSettings.title;
        shellSettings.title = L"Undarel cover test";
        shellSettings.screenWidth = canvas.width = 64;
        shellSettings.screenHeight = canvas.height = 48;
        shellSettings.process = nullptr;
        previewMode = 0;
        processFinished = 0;
        appHooks = AppHooks();
        ResetInput();
        fakeMonitors = THREE_MONITORS;
        enumMonitors = FakeEnumMonitors;
        readMonitorInfo = FakeMonitorInfo;
    }
    void TearDown() override {
        if (IsWindow(mainWindow)) {
            processFinished = 1;
            SendMessageW(mainWindow, WM_CLOSE, 0, 0);
        }
        RunUntilQuit(200);
        JoinProcessThread();
        ReleaseBackBuffer();
        UnregisterClassW(shellSettings.title, instance);
        enumMonitors = EnumDisplayMonitors;
        readMonitorInfo = GetMonitorInfoW;
        shellSettings.title = oldTitle;
        shellSettings.process = nullptr;
        mainWindow = nullptr;
        windowDC = nullptr;
        processFinished = 0;
    }
    // Alt+F4 the way the keyboard sends it: DefWindowProcW makes it a close.
    static void PressAltF4() { PostMessageW(mainWindow, WM_SYSKEYDOWN, VK_F4, 1 | 1 << 29); }
    // Counts only once the back buffer exists.
    static void ChangeTheDisplay() {
        EXPECT_EQ(CreateBackBuffer(), 1);
        PostMessageW(mainWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    }
    // Without a window manager Wine spends 2 s destroying a window that was
    // ever active; where activation does not matter the toy's window is shown
    // without it.
    static const int SHOW_QUIETLY = SW_SHOWNOACTIVATE;
    HINSTANCE instance = nullptr;
    const wchar_t* oldTitle = nullptr;
};

static void ReturnAtOnce() {}
static void FailAtOnce() { ReportRuntimeError(L"cover test failure"); }

TEST_F(MonitorCovers, EveryOtherMonitorIsCoveredUntilTheProgramEndsAnyWay) {
    struct Ending {
        const char* name;
        ProcessFunc process;
        void (*act)();       // on the main thread once the covers are up, or none
        int coversWhileBox;  // -1: no box
    } endings[] = {
        {"the routine returns (Esc)", ReturnAtOnce, nullptr, -1},
        {"Alt+F4", nullptr, PressAltF4, -1},
        {"a run-time error", FailAtOnce, nullptr, 2},
        // The box must not hide under a cover laid out for the old display.
        {"a display change", nullptr, ChangeTheDisplay, 0},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        shellSettings.process = e.process;
        coversWhileBox = -1;
        ASSERT_TRUE(CreateFullScreenWindow(instance, SHOW_QUIETLY));
        EXPECT_EQ(CoverRects(), THREE_MONITOR_COVERS);
        HANDLE closer = e.coversWhileBox >= 0 ? CreateThread(nullptr, 0, CloseTheBox, nullptr, 0, nullptr) : nullptr;
        if (e.act) e.act();
        EXPECT_TRUE(RunUntilQuit(10000)) << "the program did not end";
        EXPECT_FALSE(IsWindow(mainWindow));
        EXPECT_TRUE(VisibleWindowsOf(GetCurrentThreadId()).empty()) << "a window is left behind";
        JoinProcessThread();
        if (closer) {
            EXPECT_EQ(WaitForSingleObject(closer, 5000), WAIT_OBJECT_0);
            CloseHandle(closer);
            EXPECT_EQ(coversWhileBox, e.coversWhileBox);
        }
        ReleaseBackBuffer();
        UnregisterClassW(shellSettings.title, instance);
        windowDC = nullptr;
        processFinished = 0;
    }
}

TEST_F(MonitorCovers, ListsWithoutASecondReadableMonitorGetNoCover) {
    const std::vector<FakeMonitor> lists[] = {
        {{{0, 0, 1920, 1080}, true, true}},
        {{{0, 0, 1920, 1080}, true, true}, {{1920, 0, 3840, 1080}, false, false}},
        {},
    };
    for (const std::vector<FakeMonitor>& list : lists) {
        SCOPED_TRACE(list.size());
        fakeMonitors = list;
        ASSERT_TRUE(CreateFullScreenWindow(instance, SHOW_QUIETLY));
        EXPECT_TRUE(Covers().empty());
        PressAltF4();
        EXPECT_TRUE(RunUntilQuit(5000));
        UnregisterClassW(shellSettings.title, instance);
    }
}

TEST_F(MonitorCovers, CoversArePlainBlackTopmostPopUpsOwnedByTheToyWindow) {
    ASSERT_TRUE(CreateFullScreenWindow(instance, SW_SHOW));
    std::vector<HWND> covers = Covers();
    ASSERT_EQ(covers.size(), 2u);
    for (HWND c : covers) {
        LONG style = GetWindowLongW(c, GWL_STYLE);
        EXPECT_TRUE(style & WS_POPUP);
        EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);  // no frame, no caption
        LONG ex = GetWindowLongW(c, GWL_EXSTYLE);
        EXPECT_TRUE(ex & WS_EX_TOPMOST);
        EXPECT_FALSE(ex & WS_EX_APPWINDOW);  // owned: no taskbar button
        EXPECT_EQ(GetWindow(c, GW_OWNER), mainWindow);
        EXPECT_EQ((HBRUSH)GetClassLongPtrW(c, GCLP_HBRBACKGROUND), (HBRUSH)GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(GetWindowTextLengthW(c), 0);  // only the toy's window carries the title
    }
    EXPECT_EQ(GetForegroundWindow(), mainWindow);
}

TEST_F(MonitorCovers, ADisplayChangeBeforeTheBackBufferMovesTheCoversToTheNewLayout) {
    ASSERT_TRUE(CreateFullScreenWindow(instance, SHOW_QUIETLY));
    ASSERT_EQ(CoverRects().size(), 2u);
    fakeMonitors = {{{0, 0, 1920, 1080}, true, true}, {{0, 1080, 1920, 2160}, false, true}};
    SendMessageW(mainWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    EXPECT_TRUE(IsWindow(mainWindow));
    EXPECT_EQ(CoverRects(), std::vector<RECT>({{0, 1080, 1920, 2160}}));
}

static HWND WindowAt(int x, int y) {
    POINT p = {x, y};
    return WindowFromPoint(p);
}

static void SendMouse(DWORD flags, int x, int y) {
    INPUT in;
    ZeroMemory(&in, sizeof in);
    in.type = INPUT_MOUSE;
    in.mi.dx = x * 65536 / GetSystemMetrics(SM_CXSCREEN);
    in.mi.dy = y * 65536 / GetSystemMetrics(SM_CYSCREEN);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

static void SendKey(WORD key, DWORD flags) {
    INPUT in;
    ZeroMemory(&in, sizeof in);
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

// On the real screen: the right half of the display stands for a second monitor.
TEST_F(MonitorCovers, AClickOnACoverActivatesTheToyWindowWhichThenGetsTheKeys) {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    fakeMonitors = {{{0, 0, w / 2, h}, true, true}, {{w / 2, 0, w, h}, false, true}};
    ASSERT_TRUE(CreateFullScreenWindow(instance, SW_SHOW));
    ASSERT_EQ(Covers().size(), 1u);
    WNDCLASSW oc;
    ZeroMemory(&oc, sizeof oc);
    oc.lpfnWndProc = DefWindowProcW;
    oc.hInstance = instance;
    oc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    oc.lpszClassName = L"Undarel other window";
    RegisterClassW(&oc);
    // A white window across the edge of the two monitors, made active later.
    HWND other = CreateWindowExW(0, oc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, w / 2 - 50, 0, 100,
                                 100, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    RunUntilQuit(300);
    ASSERT_EQ(GetForegroundWindow(), other);
    // What lies on top where: Windows' own hit test (the X stacking that Wine
    // keeps without a window manager need not follow it).
    HWND cover = Covers()[0];
    EXPECT_EQ(WindowAt(w / 2 - 20, 50), other);
    EXPECT_EQ(WindowAt(w / 2 + 20, 50), cover);

    ResetInput();
    int x = w * 3 / 4, y = h / 2;
    SendMouse(MOUSEEVENTF_MOVE, x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    SendMouse(MOUSEEVENTF_LEFTUP, x, y);
    RunUntilQuit(200);
    EXPECT_EQ(GetForegroundWindow(), mainWindow);
    EXPECT_EQ(GetFocus(), mainWindow);
    RECT toy;
    GetWindowRect(mainWindow, &toy);  // centred on the display, so across the edge too
    EXPECT_EQ(WindowAt(w / 2 + 5, toy.top + 5), cover);  // still above the toy, now active
    EXPECT_EQ(inputState.buttonDown, 0);  // the click itself is no brush stroke
    SendKey('K', 0);
    SendKey('K', KEYEVENTF_KEYUP);
    RunUntilQuit(200);
    EXPECT_EQ(inputState.keyReleased['K'], 1);
    DestroyWindow(other);
    UnregisterClassW(oc.lpszClassName, instance);
}
