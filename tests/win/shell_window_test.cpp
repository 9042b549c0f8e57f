// The window procedure, timers, back buffer and display queries on real Win32.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdint.h>
#include "canvas/canvas.h"
#include "base/hooks.h"
#include "base/input.h"
#include "base/pacer.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/timers.h"
#include "base/timers_internal.h"
#include "win32/front_end.h"
#include "win32/front_end_internal.h"

// A full-screen-mode window of the shell's own class, 64 x 48, on this thread.
class ShellWindow : public ::testing::Test {
protected:
    // Runs once for the whole suite. The title doubles as the class name, so it has to be set
    // before the class is registered, and each window is then created by that same name.
    static void SetUpTestSuite() {
        shellSettings.title = L"Undarel shell test";
        ASSERT_NE(RegisterFullScreenClass(GetModuleHandleW(nullptr)), 0);
    }
    void SetUp() override {
        // This state is global and outlives a test, so it is set again before the window exists:
        // CreateWindowExW already sends messages to the window procedure before it returns.
        previewMode = 0;
        shellSettings.screenWidth = canvas.width = 64;
        shellSettings.screenHeight = canvas.height = 48;
        appHooks = AppHooks();
        ResetInput();
        window = CreateWindowExW(0, shellSettings.title, shellSettings.title, WS_POPUP, 0, 0, 64, 48,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(mainWindow, window);  // WM_CREATE stores it
    }
    void TearDown() override {
        // The DC is given back while its window still exists, so this comes before DestroyWindow.
        // windowDC is null here when a test took none or when WM_DESTROY has already released it.
        // The queue is emptied last, because a quit message left on this thread would be read by
        // the next test that looks for one.
        ReleaseBackBuffer();
        if (windowDC) ReleaseDC(window, windowDC);
        windowDC = nullptr;
        DestroyWindow(window);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}  // the WM_QUIT of WM_DESTROY
        mainWindow = nullptr;
    }
    // Dispatches this thread's messages for about the given time. The unsigned subtraction stays
    // right when the tick count wraps round. A WM_QUIT does not end it early.
    void Pump(DWORD ms) {
        DWORD start = GetTickCount();
        MSG msg;
        while (GetTickCount() - start < ms) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(5);
        }
    }
    HWND window = nullptr;
};

// Calls counted by hook: 0 left button, 1 right button, 2 mouse move, 3 paint. The array outlives
// a test, so each test that reads it clears it first.
static int hookCalls[4];
static void LeftDown() { hookCalls[0]++; }
static void RightDown() { hookCalls[1]++; }
static void MouseMove() { hookCalls[2]++; }
static void Paint() { hookCalls[3]++; }

TEST_F(ShellWindow, ClassIsAPlainPopUpWithArrowCursorAndBlackBackground) {
    WNDCLASSW wc;
    ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), shellSettings.title, &wc));
    EXPECT_EQ(wc.style & CS_DBLCLKS, 0u);
    EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_NE(wc.hIcon, nullptr);
}

TEST_F(ShellWindow, MinMaxInfoLimitsOnlyTheMaximumTrackingSize) {
    MINMAXINFO m;
    // The filler makes any field that the handler writes stand out. Once the tracking size is put
    // back from the copy, the whole structure has to match byte for byte.
    memset(&m, 0x5A, sizeof m);
    MINMAXINFO before = m;
    EXPECT_EQ(SendMessageW(window, WM_GETMINMAXINFO, 0, (LPARAM)&m), 0);
    EXPECT_EQ(m.ptMaxTrackSize.x, 64);
    EXPECT_EQ(m.ptMaxTrackSize.y, 48);
    m.ptMaxTrackSize = before.ptMaxTrackSize;
    EXPECT_EQ(memcmp(&m, &before, sizeof m), 0);
}

TEST_F(ShellWindow, ButtonsSetTheirFlagsAndCallTheirHooks) {
    memset(hookCalls, 0, sizeof hookCalls);
    appHooks.onLeftButtonDown = LeftDown;
    appHooks.onRightButtonDown = RightDown;
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    SendMessageW(window, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(inputState.buttonDown, 1);
    EXPECT_EQ(inputState.leftButton, 1);
    EXPECT_EQ(inputState.rightButton, 1);
    EXPECT_EQ(inputState.middleButton, 0);
    EXPECT_EQ(inputState.buttonUp, 0);
    EXPECT_EQ(hookCalls[0], 1);
    EXPECT_EQ(hookCalls[1], 1);
    // Both values belong to the right-button message, the later of the two: each message
    // overwrites what the one before it left.
    EXPECT_EQ(lastWParam, (uintptr_t)(MK_LBUTTON | MK_RBUTTON));
    EXPECT_EQ(lastLParam, (intptr_t)MAKELPARAM(5, 6));
    // A double click is two plain pairs: the class asks for no WM_LBUTTONDBLCLK.
    SendMessageW(window, WM_MBUTTONUP, 0, 0);
    // The middle flag was 0 until this release, so a release sets it just as a press would. The
    // button flags tell which button took part, and buttonDown and buttonUp tell in which
    // direction.
    EXPECT_EQ(inputState.buttonUp, 1);
    EXPECT_EQ(inputState.middleButton, 1);
    ResetInput();
    EXPECT_EQ(inputState.leftButton + inputState.rightButton + inputState.buttonDown, 0);
}

TEST_F(ShellWindow, MouseMoveAndWheelAndKeysReachTheInputRecord) {
    memset(hookCalls, 0, sizeof hookCalls);
    appHooks.onMouseMove = MouseMove;
    // The low word 0x1234 is x and the high word 0xFFFE is y. Read as a signed word, y would be
    // -2; the record is expected to hold 65534.
    SendMessageW(window, WM_MOUSEMOVE, 0, (LPARAM)0xFFFE1234);
    EXPECT_EQ(lastMouseX, 0x1234);
    EXPECT_EQ(lastMouseY, 0xFFFE);  // zero-extended
    EXPECT_EQ(inputState.mouseX, 0x1234);
    EXPECT_EQ(inputState.mouseY, 0xFFFE);
    EXPECT_EQ(hookCalls[2], 1);
    // The record keeps the whole wParam, not just the distance: the high word 0xFF88 is -120, one
    // notch towards the user, and the low word 8 is the Ctrl key flag.
    SendMessageW(window, WM_MOUSEWHEEL, 0xFF880008u, 0);
    EXPECT_EQ((uint32_t)inputState.wheel, 0xFF880008u);
    // Only the low byte picks the entry: 0x141 lands on 0x41, the letter A.
    SendMessageW(window, WM_KEYDOWN, 0x141, 0);
    EXPECT_EQ(inputState.keyPressed[0x41], 1);
    SendMessageW(window, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(inputState.keyReleased[VK_ESCAPE], 1);
    SendMessageW(window, WM_SYSKEYUP, 'B', 0);  // system keys never reach the record
    EXPECT_EQ(inputState.keyReleased['B'], 0);
}

// Handed over in a static because the thread gets a null parameter. It is written before
// CreateThread, so the thread finds the slot ready.
static int threadTimerSlot;
static DWORD WINAPI ArmTimer(LPVOID) {
    StartTimer(threadTimerSlot, 30, 1, nullptr);
    return 0;
}

TEST_F(ShellWindow, ATimerArmedFromAnotherThreadTicksOnTheWindowThread) {
    int slot = threadTimerSlot = AllocateTimerSlot();
    ASSERT_GE(slot, 0);
    HANDLE t = CreateThread(nullptr, 0, ArmTimer, nullptr, 0, nullptr);
    WaitForSingleObject(t, 2000);
    CloseHandle(t);
    // This thread has dispatched nothing since the timer was armed, so the state must still be 1.
    // It can drop to 0 only when the loop below delivers the tick, and the three-second limit
    // keeps a lost tick from hanging the test.
    EXPECT_EQ(timerTable[slot].state, 1);
    DWORD start = GetTickCount();
    MSG msg;
    while (timerTable[slot].state && GetTickCount() - start < 3000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    EXPECT_EQ(timerTable[slot].state, 0) << "the tick never arrived";
    // One-shot: stopped by its tick, so no second tick turns the state back.
    Pump(150);
    EXPECT_EQ(timerTable[slot].state, 0);
}

TEST_F(ShellWindow, ForeignTimerIdentifiersAreIgnored) {
    // With every slot at 0, a tick that reached any of them would show. Identifier 1347 is slot 0,
    // so 1346 lies just below the range, and 1603, which is 1347 + 256, is expected to lie beyond
    // its end.
    for (TimerSlot& s : timerTable) s.state = 0;
    SendMessageW(window, WM_TIMER, 1346, 0);
    SendMessageW(window, WM_TIMER, 1603, 0);
    for (const TimerSlot& s : timerTable) ASSERT_EQ(s.state, 0);
    SendMessageW(window, WM_TIMER, 1347, 0);
    EXPECT_EQ(timerTable[0].state, 1);
    // The table is global, so the slot goes back to 0 for later tests.
    timerTable[0].state = 0;
}

TEST_F(ShellWindow, BackBufferIsABottomUpDibSectionInAMemoryDC) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    windowDC = GetDC(window);
    ASSERT_EQ(CreateBackBuffer(), 1);
    ASSERT_NE(canvas.pixels, nullptr);
    EXPECT_EQ((uintptr_t)canvas.pixels % 16, 0u);
    // Rows run upwards in memory: index 0 is read back at (0, 47), and index 3071, the last of 64
    // x 48, at (63, 0).
    canvas.pixels[0] = 0xFFFF0000u;           // first in memory: bottom-left
    canvas.pixels[64 * 48 - 1] = 0xFF0000FFu;  // last: top-right
    GdiFlush();
    EXPECT_EQ(GetPixel((HDC)canvas.memoryDC, 0, 47), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel((HDC)canvas.memoryDC, 63, 0), RGB(0, 0, 255));
    void* firstDC = canvas.memoryDC;
    ASSERT_EQ(CreateBackBuffer(), 1);  // a second one replaces the first
    EXPECT_NE(canvas.memoryDC, nullptr);
    // The old handle is kept only to ask about it: GetObjectType gives 0 for a handle that no
    // longer names an object.
    EXPECT_EQ(GetObjectType((HGDIOBJ)firstDC), 0u);  // the first DC is gone
    ReleaseBackBuffer();
    EXPECT_EQ(canvas.pixels, nullptr);
    EXPECT_EQ(canvas.memoryDC, nullptr);
}

TEST_F(ShellWindow, PaintCopiesTheWholeBackBufferToTheWindow) {
    memset(hookCalls, 0, sizeof hookCalls);
    appHooks.onPaint = Paint;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SendMessageW(window, WM_PAINT, 0, 0);  // before windowDC: only the hook
    EXPECT_EQ(hookCalls[3], 1);
    windowDC = GetDC(window);
    ASSERT_EQ(CreateBackBuffer(), 1);
    // The product wraps at 32 bits, and the shift leaves 24 bits of colour under a full alpha
    // byte: pixel 1 becomes 0xFF9E3779. Neighbours differ strongly, so a shifted or flipped copy
    // is noticed.
    for (int i = 0; i < 64 * 48; i++) canvas.pixels[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
    RECT small = {10, 10, 12, 12};  // only a corner is invalid: the whole buffer is copied
    // Showing the window may have left all of it invalid. Clearing that first leaves just the 2 x
    // 2 square to repaint, so a copy clipped to the invalid part would fail at the samples outside
    // it. UpdateWindow sends the paint message straight away, without a message loop.
    ValidateRect(window, nullptr);
    InvalidateRect(window, &small, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(hookCalls[3], 2);
    int wrong = 0;
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 5) {
            // The window counts rows from the top and the buffer from the bottom: window row 0 is
            // buffer row 47. RGB then reorders the channels, as a COLORREF keeps red in its lowest
            // byte.
            Argb p = canvas.pixels[(47 - y) * 64 + x];
            COLORREF expect = RGB(p >> 16 & 255, p >> 8 & 255, p & 255);
            if (GetPixel(windowDC, x, y) != expect) wrong++;
        }
    EXPECT_EQ(wrong, 0);
}

// The window shown and painted white, over a back buffer all 0x123456.
static bool ShowWhiteOverColouredBackBuffer(HWND window) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    windowDC = GetDC(window);
    if (CreateBackBuffer() != 1) return false;
    for (int i = 0; i < 64 * 48; i++) canvas.pixels[i] = 0xFF123456u;
    RECT all = {0, 0, 64, 48};
    // The white goes to the window alone, not to the buffer, so the two differ at every pixel and
    // each copied pixel can be told from an untouched one.
    FillRect(windowDC, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    return true;
}

TEST_F(ShellWindow, BlitToWindowCopiesOnlyItsRectangle) {
    ASSERT_TRUE(ShowWhiteOverColouredBackBuffer(window));
    // Left, top, width and height: columns 8 to 23 and rows 4 to 11.
    BlitToWindow(8, 4, 16, 8);
    GdiFlush();
    int wrong = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
            if (GetPixel(windowDC, x, y) != (inside ? RGB(0x12, 0x34, 0x56) : RGB(255, 255, 255))) wrong++;
        }
    EXPECT_EQ(wrong, 0);
}

// Bands of rows go in one copy; the rows between them and the columns beside
// them stay as they were, and windowDC is left unclipped for a repaint.
TEST_F(ShellWindow, BlitRowsToWindowCopiesOnlyItsBands) {
    ASSERT_TRUE(ShowWhiteOverColouredBackBuffer(window));
    // Pairs of first row and row count: rows 2 to 4, row 10, and rows 30 to 47. The 3 passed below
    // counts pairs, not numbers; 8 and 40 are the left edge and the width, so columns 8 to 47.
    const int32_t bands[] = {2, 3, 10, 1, 30, 18};
    BlitRowsToWindow(8, 40, bands, 3);
    GdiFlush();
    int wrong = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            bool rows = (y >= 2 && y < 5) || y == 10 || y >= 30;
            bool inside = rows && x >= 8 && x < 48;
            if (GetPixel(windowDC, x, y) != (inside ? RGB(0x12, 0x34, 0x56) : RGB(255, 255, 255))) wrong++;
        }
    EXPECT_EQ(wrong, 0);
    RECT clip;
    // A clip left over from the bands would not be a single rectangle, and its box would run from
    // row 2 to row 48, 46 high instead of 48.
    EXPECT_EQ(GetClipBox(windowDC, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.bottom - clip.top, 48);
}

TEST_F(ShellWindow, DisplayChangeWithoutABackBufferIsIgnored) {
    // The missing back buffer is what matters here: once one exists, the same message brings up a
    // message box and ends the program, as the monitor cover tests expect.
    ASSERT_EQ(canvas.memoryDC, nullptr);
    EXPECT_EQ(SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600)), 0);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(ShellWindow, CloseAfterTheRoutineEndedDestroysTheWindowAndQuits) {
    // Marks the routine as over, the state in which WM_CLOSE is expected to destroy the window at
    // once. It is set back at the end because later tests share it.
    processFinished = 1;
    windowDC = GetDC(window);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(windowDC, nullptr);  // WM_DESTROY released it
    MSG msg;
    bool quit = false;
    // WM_QUIT belongs to the thread and not to the window, so it can still be read after the
    // window is gone. Its wParam is the exit code, expected to be 0.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = msg.wParam == 0;
    EXPECT_TRUE(quit);
    processFinished = 0;
}

// Notes the DC that windowDC holds during the paint call. Afterwards it is only compared with null
// and never drawn on.
static HDC previewDC;
static void PreviewPaint() { previewDC = windowDC; }

TEST(PreviewWindow, PaintHandsThePaintDCToThePainter) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const wchar_t* parentTitle = L"Undarel preview parent";
    WNDCLASSW pc = {};
    pc.lpfnWndProc = DefWindowProcW;
    pc.hInstance = instance;
    pc.lpszClassName = parentTitle;
    RegisterClassW(&pc);
    HWND parent = CreateWindowExW(0, parentTitle, parentTitle, WS_POPUP, 0, 0, 152, 112,
                                  nullptr, nullptr, instance, nullptr);
    ASSERT_NE(parent, nullptr);
    const wchar_t* oldTitle = shellSettings.title;
    shellSettings.title = L"Undarel preview test";
    shellSettings.previewPaint = PreviewPaint;
    previewMode = 1;
    ASSERT_NE(RegisterPreviewClass(instance), 0);
    HWND child = CreateWindowExW(0, shellSettings.title, shellSettings.title,
                                 WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 152, 112, parent, nullptr,
                                 instance, nullptr);
    ASSERT_NE(child, nullptr);
    // The child is created visible, so it is cleared here to make sure that the paint sent next is
    // the one that sets it.
    previewDC = nullptr;
    SendMessageW(child, WM_PAINT, 0, 0);  // the parent stays hidden: no window to map
    EXPECT_NE(previewDC, nullptr);
    // The parent's class uses DefWindowProcW, which posts no quit, so the one found below must
    // come from the child.
    DestroyWindow(parent);  // takes the child with it: WM_DESTROY posts the quit
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
    previewMode = 0;
    windowDC = nullptr;
    shellSettings.title = oldTitle;
    shellSettings.previewPaint = nullptr;
}

TEST(Display, RefreshRateTableStaysInItsSixteenSlots) {
    int hz = GetMonitorRefreshRate(0);
    EXPECT_GE(hz, 0);
    EXPECT_LT(hz, 1000);
    // Valid indexes are 0 to 15; -1 and 16 are the nearest values outside on either side.
    for (int index : {-1, 16, 17, 1000}) EXPECT_EQ(GetMonitorRefreshRate(index), 0) << index;
    EXPECT_GE(GetOsMajorVersion(), 5);
}

TEST(Display, PacerNeverTrustsAVerticalBlankThatDoesNotBlock) {
    // Both flags start on, and SetFrameRate may turn the vertical blank off again. That result is
    // accepted; if the flag stays on, the measured interval has to be between 10 and 100 ms, which
    // a wait that returns at once would not give.
    framePacer.useCounter = 1;
    framePacer.useVblank = 1;
    SetFrameRate(-1, nullptr);
    if (framePacer.useVblank) {
        EXPECT_GE(framePacer.vblankIntervalMs, 10);
        EXPECT_LE(framePacer.vblankIntervalMs, 100);
    }
    EXPECT_GE(framePacer.targetFps, 10);
    EXPECT_LE(framePacer.targetFps, 100);
    ShutdownGraphics();
}
