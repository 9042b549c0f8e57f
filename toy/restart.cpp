// A run that goes on at a new size: a front end whose window changed size
// (the browser page, the Linux window) starts the toy again there, without
// the intro, which belongs to the start of a run. The settings live in the
// toy's state and the field's record, which the end of a run leaves alone,
// so the scheme, the dots, the brush's size and force and the help carry over.
#include "toy/toy.h"
#include "base/pacer.h"
#include "base/platform.h"
#include "base/settings.h"
#include "canvas/canvas.h"

void ToyRestart() {
    SetFrameRate(-1, nullptr);
    framePacer.enabled = 1;
    // Without the intro hook the new back buffer starts cleared to the background.
    IntroFunc intro = shellSettings.intro;
    shellSettings.intro = nullptr;
    CreateCanvas();
    shellSettings.intro = intro;
    if (!canvas.pixels) {
        ReportRuntimeError(L"Out of memory");
        toyState.exitRequested = 1;
        return;
    }
    ToyBeginPlay();
}
