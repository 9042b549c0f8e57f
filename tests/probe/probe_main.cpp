// A stand-in application for testing the shell end to end: it registers like
// the toy and runs one of a few main routines, chosen by the environment
// variable UNDAREL_PROBE:
//   pattern (default)  draw the test pattern once, present it until Esc is released
//   still              draw and present it once, then wait for Esc without presenting
//   intro              an intro screen first (the shell's intro timer), then pattern
//   heap               pattern, plus heavy heap and GDI use in every frame
//   fps                present frames for two seconds, report the rate, return
//   return             return at once
//   error              present the pattern, then ReportRuntimeError
//   oom                present the pattern, then ask for more memory than there is
//   spin               present once, then compute for ever with no safe point
// Facts about the run go to the file named by UNDAREL_PROBE_REPORT, one
// "name=value" line each.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "base/hooks.h"
#include "base/input.h"
#include "base/memory.h"
#include "base/platform.h"
#include "base/pacer.h"
#include "base/settings.h"
#include "base/timers.h"
#include "base/timers_internal.h"
#include "win32/front_end.h"

static wchar_t routine[32];
static wchar_t reportPath[MAX_PATH];

static void Report(const char* format, ...) {
    if (!reportPath[0]) return;
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    HANDLE f = CreateFileW(reportPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(f, line, (DWORD)strlen(line), &written, nullptr);
    WriteFile(f, "\n", 1, &written, nullptr);
    CloseHandle(f);
}

static void ReportWindow() {
    Report("style=0x%08lx", (unsigned long)GetWindowLongW(mainWindow, GWL_STYLE));
    Report("exstyle=0x%08lx", (unsigned long)GetWindowLongW(mainWindow, GWL_EXSTYLE));
    Report("class_style=0x%08lx", (unsigned long)GetClassLongW(mainWindow, GCL_STYLE));
    Report("cursor_arrow=%d", (HCURSOR)GetClassLongPtrW(mainWindow, GCLP_HCURSOR) == LoadCursorW(nullptr, IDC_ARROW));
    Report("background_black=%d", (HBRUSH)GetClassLongPtrW(mainWindow, GCLP_HBRBACKGROUND) ==
                                      (HBRUSH)GetStockObject(BLACK_BRUSH));
    RECT r;
    GetWindowRect(mainWindow, &r);
    Report("window_rect=%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    Report("screen_size=%d,%d", shellSettings.screenWidth, shellSettings.screenHeight);
}

static void ReportPacer() {
    Report("target_fps=%d", framePacer.targetFps);
    Report("use_vblank=%d", framePacer.useVblank);
    Report("use_counter=%d", framePacer.useCounter);
}

// The test pattern; tests/e2e/test_shell_pattern.py states the same scene and
// computes its pixels from the blend rules.
static Argb patternSource[64 * 64];

static void DrawPattern() {
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            patternSource[y * 64 + x] = (Argb)(x * 4) << 24 | (Argb)(y * 4) << 16 |
                                        (Argb)((x + y) * 2) << 8 | (Argb)(255 - x * 4);
    int maxX = canvas.viewMaxX, maxY = canvas.viewMaxY;
    FillRectangle({0, 0, maxX, maxY}, 0xFF204060u, BLEND_COPY);
    static const Argb colors[10] = {
        0xFFC08040u, 0x80F0A010u, 0xFF3090E0u, 0xFF102030u, 0xFF7890A0u,
        0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF505050u, 0xFF808080u,
    };
    for (int m = 1; m <= 10; m++) {
        int x = (m - 1) * 100 + 10;
        FillRectangle({x, 10, x + 89, 109}, colors[m - 1], m);
        BlitPixels({x, 130, x + 63, 193}, patternSource, m, -1);
        FillRectangle({x + 20, 220, x + 20, 319}, colors[m - 1], m);  // one-pixel column
        FillRectangle({x + 30, 220, x + 32, 319}, colors[m - 1], m);  // three-pixel rows
    }
    FillRectangle({-20, 340, 50, 380}, 0xFF405060u, BLEND_ADD);
    FillRectangle({maxX - 40, maxY - 40, maxX + 40, maxY + 40}, 0xFF00FFFFu, BLEND_COPY);
    BlitPixels({-10, 400, 53, 463}, patternSource, BLEND_COPY, -1);
    BlitPixels({maxX - 31, maxY - 31, maxX + 32, maxY + 32}, patternSource, BLEND_ALPHA, -1);
    BlitPixels({300, 400, 331, 431}, patternSource + 16, BLEND_AVG, 64);  // a window of the source
}

static bool EscapeReleased() {
    if (!inputState.keyEvent) return false;
    bool esc = inputState.keyReleased[VK_ESCAPE] != 0;
    ResetInput();
    return esc;
}

static void StartDrawing() {
    SetFrameRate(-1, nullptr);
    framePacer.enabled = 1;
    CreateCanvas();
    ReportWindow();
    ReportPacer();
}

static void Churn() {
    // Heap and GDI work of the kind a terminated thread could be caught in.
    for (int i = 0; i < 2000; i++) {
        void* p = malloc(16 + (i * 37) % 4000);
        free(p);
    }
    for (int i = 0; i < 50; i++) DeleteObject(CreateSolidBrush(RGB(i, 0, 0)));
}

static void RunPattern(bool churn) {
    DrawPattern();
    Report("pattern_drawn=1");
    do {
        if (churn) Churn();
        PresentFrame();
    } while (!EscapeReleased());
    Report("escape_seen=1");
    ShutdownGraphics();
}

static void PatternRoutine() {
    StartDrawing();
    RunPattern(false);
}

static void HeapRoutine() {
    StartDrawing();
    RunPattern(true);
}

static int paints = 0;
static void CountPaint() { Report("paints=%d", ++paints); }

static void StillRoutine() {
    StartDrawing();
    if (GetEnvironmentVariableW(L"UNDAREL_PROBE_DELAY", nullptr, 0)) Sleep(1000);
    DrawPattern();
    PresentFrame();
    Report("pattern_drawn=1");
    while (!EscapeReleased()) Sleep(20);
    ShutdownGraphics();
}

static void Intro() {
    canvas.backgroundColor = 0xFF00C000u;
    ClearViewport();
    canvas.backgroundColor = 0xFF000000u;
    PresentFrame();
}

static void IntroRoutine() {
    DWORD t0 = timeGetTime();
    StartDrawing();
    Report("intro_shown=1");
    WaitIntro();
    Report("intro_ms=%lu", (unsigned long)(timeGetTime() - t0));
    RunPattern(false);
}

static void FpsRoutine() {
    StartDrawing();
    for (int i = 0; i < 10; i++) PresentFrame();  // settle
    DWORD t0 = timeGetTime();
    DWORD now = t0;
    int frames = 0;
    while (now - t0 < 2000) {
        FillRectangle({0, 0, canvas.viewMaxX, canvas.viewMaxY}, 0xFF000000u | frames * 8, BLEND_COPY);
        PresentFrame();
        frames++;
        now = timeGetTime();
    }
    Report("frames=%d", frames);
    Report("elapsed_ms=%lu", (unsigned long)(now - t0));
    Report("fps=%.3f", frames * 1000.0 / (now - t0));
    ShutdownGraphics();
}

static void ReturnRoutine() { Report("returned=1"); }

static void ErrorRoutine() {
    StartDrawing();
    DrawPattern();
    PresentFrame();
    Report("pattern_drawn=1");
    ReportRuntimeError(L"Probe failure");
    Report("error_returned=1");  // must not happen: the close ends this thread
}

static void OutOfMemoryRoutine() {
    StartDrawing();
    DrawPattern();
    PresentFrame();
    Report("pattern_drawn=1");
    void* p = AlignedAlloc16(0xFFFFFF00u, 0);
    Report("allocation_returned=%d", p != nullptr);  // must not happen either
}

static void SpinRoutine() {
    StartDrawing();
    PresentFrame();
    Report("spinning=1");
    volatile unsigned n = 0;
    for (;;) n = n * 1664525u + 1013904223u;
}

void RegisterApplication() {
    if (!GetEnvironmentVariableW(L"UNDAREL_PROBE", routine, 32)) wcscpy(routine, L"pattern");
    if (!GetEnvironmentVariableW(L"UNDAREL_PROBE_REPORT", reportPath, MAX_PATH)) reportPath[0] = 0;
    shellSettings.title = L"QX : Undarel";
    canvas.backgroundColor = 0xFF000000u;
    SetScreenSize(USE_SCREEN_SIZE, 1024);
    shellSettings.helpText = L"\nExit - key Esc  \n\nHelp - key F1  \n\n";
    shellSettings.helpCaption = L"    Tarnwell";
    struct Entry { const wchar_t* name; ProcessFunc routine; } routines[] = {
        {L"pattern", PatternRoutine}, {L"still", StillRoutine}, {L"intro", IntroRoutine},
        {L"heap", HeapRoutine}, {L"fps", FpsRoutine}, {L"return", ReturnRoutine},
        {L"error", ErrorRoutine}, {L"oom", OutOfMemoryRoutine}, {L"spin", SpinRoutine},
    };
    shellSettings.process = PatternRoutine;
    for (const Entry& e : routines)
        if (!wcscmp(routine, e.name)) shellSettings.process = e.routine;
    if (!wcscmp(routine, L"intro")) shellSettings.intro = Intro;
    appHooks.onPaint = CountPaint;
}
