// The toy's main routine: start-up, the frame loop, and the end. ToyMain runs
// them on a thread that may block; a front end that cannot block calls the
// steps itself, one frame at a time. The two mouse hooks run on the event
// thread and only write toyState.brushActive.
#include "toy/toy.h"
#include <new>
#include "canvas/canvas.h"
#include "media/font.h"
#include "base/hooks.h"
#include "base/input.h"
#include "base/pacer.h"
#include "base/platform.h"
#include "base/timers.h"
#include "toy/autopilot.h"
#include "toy/field.h"

ToyState toyState;

// A real press hands the autopilot's brush, if it has it, back to the user.
void OnPress() { AutopilotStop(); }
void OnLeftButtonDown() {
    AutopilotStop();
    toyState.brushActive = 1;
}
void OnLeftButtonUp() { toyState.brushActive = 0; }

void ToyShowIntro() {
    SetFrameRate(-1, nullptr);
    framePacer.enabled = 1;
    // Draws and presents the intro screen and arms the intro timer.
    CreateCanvas();
    if (!canvas.pixels) {
        // No back buffer to draw into: nothing of the toy can run.
        ReportRuntimeError(L"Out of memory");
        toyState.exitRequested = 1;
        return;
    }
    RaiseMainWindow();
}

void ToyBeginPlay() {
    toyState.helpFont = new (std::nothrow) BitmapFont(L"TYPE_EN_RU");
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    AllocateRestRecord();
    appHooks.onLeftButtonDown = OnLeftButtonDown;
    appHooks.onLeftButtonUp = OnLeftButtonUp;
    // Keys released since start-up, the intro included, act now.
    ToyControls(1);
}

void ToyFrame() {
    ToyControls(0);
    if (toyState.brushActive) ApplyBrush(inputState.mouseX, inputState.mouseY, toyState.brushRadius);
    StepWaveField();
    // The multiply pass, which touches nothing the steps above read, comes
    // with the picture, once the rows have moved and it is known where it
    // shows. A picture at rest is neither drawn nor copied to the window again.
    canvasUnchanged = !RenderToyFrame();
}

void ToyStart() {
    ToyShowIntro();
    if (toyState.exitRequested) return;
    WaitIntro();
    ToyBeginPlay();
}

void ToyEnd() {
    FreeRestRecord();
    delete toyState.helpFont;
    toyState.helpFont = nullptr;
    ShutdownGraphics();
}

void ToyMain() {
    ToyStart();
    // Esc released during the intro ends the run without a frame.
    while (!toyState.exitRequested) {
        ToyFrame();
        PresentFrame();
    }
    ToyEnd();
}
