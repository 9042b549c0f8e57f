// The toy's main routine on the process thread: start-up, the frame loop, and
// the end. The two mouse hooks run on the main thread and only write brushActive.
#include "toy/toy.h"
#include <new>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "media/font.h"
#include "shell/hooks.h"
#include "shell/input.h"
#include "shell/pacer.h"
#include "shell/runtime_error.h"
#include "shell/timers.h"
#include "toy/field.h"

volatile int32_t brushActive = 0;
int32_t brushRadius = 17;
int32_t colorScheme = 0;
int32_t helpVisible = 0;
int32_t exitRequested = 0;
BitmapFont* helpFont = nullptr;

void OnLeftButtonDown() { brushActive = 1; }
void OnLeftButtonUp() { brushActive = 0; }

void ToyStart() {
    SetFrameRate(-1, nullptr);
    framePacer.enabled = 1;
    // Draws and presents the intro screen and arms the intro timer.
    CreateCanvas();
    if (!canvas.pixels) {
        // No back buffer to draw into: nothing of the toy can run.
        ReportRuntimeError(L"Out of memory");
        exitRequested = 1;
        return;
    }
    RaiseMainWindow();
    WaitIntro();
    helpFont = new (std::nothrow) BitmapFont(L"TYPE_EN_RU");
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    appHooks.onLeftButtonDown = OnLeftButtonDown;
    appHooks.onLeftButtonUp = OnLeftButtonUp;
    // Keys released since start-up, the intro included, act now.
    ToyControls(1);
}

void ToyFrame() {
    // Darkens whatever the bands below do not cover again.
    FillRectangle({0, 0, canvas.width - 1, canvas.height - 1}, 0xFF787878u, BLEND_MUL);
    ToyControls(0);
    if (brushActive) ApplyBrush(inputState.mouseX, inputState.mouseY, brushRadius);
    StepWaveField();
    DrawWaveField();
    if (helpVisible) DrawHelpPanel();
}

void ToyMain() {
    ToyStart();
    // Esc released during the intro ends the run without a frame.
    while (!exitRequested) {
        ToyFrame();
        PresentFrame();
    }
    delete helpFont;
    helpFont = nullptr;
    ShutdownGraphics();
}
