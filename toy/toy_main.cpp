// The toy's run, one step at a time for every front end: the intro, the
// frames, the end. ToyMain steps it on a thread that may block; another front
// end calls ToyStep itself and waits in its own way. The hooks run on the
// event thread and only write toyState's brush flags and the autopilot's flag;
// the fingers' brushes come from the touch record (base/input.h).
#include "toy/toy.h"
#include <new>
#include "canvas/canvas.h"
#include "media/font.h"
#include "base/errors.h"
#include "base/fault_injection.h"
#include "base/hooks.h"
#include "base/input.h"
#include "base/pacer.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/timers.h"
#include "toy/autopilot.h"
#include "toy/field.h"

ToyState toyState;

// A real press hands the autopilot's brush, if it has it, back to the user.
void OnPress() { AutopilotStop(); }
void OnLeftButtonDown() {
    AutopilotStop();
    toyState.brushActive = 1;
    if (toyOptions.keepShortPresses) toyState.brushPressed = 1;
}
void OnLeftButtonUp() { toyState.brushActive = 0; }

ToyOptions toyOptions;

// The run: the intro (from its start until its timer runs out), the frames,
// the end. A front end that changes the screen's size starts a new one.
enum RunPhase { RUN_STARTING, RUN_INTRO, RUN_PLAYING, RUN_ENDED };
static RunPhase runPhase = RUN_STARTING;
// The intro's timer is polled this often: it ends a little after its second.
static const int INTRO_POLL_MS = 100;

static void StartIntro() {
    // The autopilot's path starts once; a restart continues it.
    static int autopilotStarted;
    if (toyOptions.autopilot && !autopilotStarted) {
        AutopilotStart(toyOptions.autopilotSeed);
        autopilotStarted = 1;
    }
    SetFrameRate(-1, nullptr);
    framePacer.enabled = 1;
    // Draws and presents the intro screen and arms the intro timer; after
    // one, without the intro hook, clears the canvas to the background, and
    // the intro's poll finds no intro showing.
    const IntroFunc intro = shellSettings.intro;
    if (toyState.introShown) shellSettings.intro = nullptr;
    CreateCanvas();
    shellSettings.intro = intro;
    if (!canvas.pixels) {
        // No back buffer to draw into: nothing of the toy can run. (A front
        // end whose window failed it has said why.)
        if (!runEndRequested) ReportRuntimeError(L"Out of memory");
        toyState.exitRequested = 1;
        return;
    }
    RaiseMainWindow();
}

static void BeginPlay() {
    toyState.introShown = 1;
    toyState.helpFont =
        AllocationRefused((unsigned)sizeof(BitmapFont), 0) ? nullptr : new (std::nothrow) BitmapFont(L"TYPE_EN_RU");
    if (!toyState.helpFont) ReportRuntimeError(L"Out of memory");  // the help has no text without it
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    AllocateRestRecord();
    StartFrameWorkers(0);
    appHooks.onLeftButtonDown = OnLeftButtonDown;
    appHooks.onLeftButtonUp = OnLeftButtonUp;
    // Keys released since start-up, the intro included, act now.
    ToyControls(1);
}

// The mouse's brush first, then one per finger in the order they landed.
static void ApplyToyBrushes() {
    BrushPoint points[MAX_BRUSHES];
    int count = 0;
    const int pressed = toyState.brushPressed;
    if (pressed) toyState.brushPressed = 0;
    if (toyState.brushActive || pressed) points[count++] = {inputState.mouseX, inputState.mouseY};
    for (int i = 0; i < touchState.count && count < MAX_BRUSHES; i++)
        points[count++] = {touchState.touches[i].x, touchState.touches[i].y};
    ApplyBrushes(points, count, toyState.brushRadius);
    EndTouchFrame();
}

void ToyFrame() {
    ToyControls(0);
    ApplyToyBrushes();
    StepField();
    // The multiply pass, which touches nothing the steps above read, comes
    // with the picture, once the rows have moved and it is known where it
    // shows. A picture at rest is neither drawn nor copied to the window again.
    canvasUnchanged = !RenderToyFrame();
    // While the picture stands, the field's next step runs on this thread alone.
    waveField.stepAlone = canvasUnchanged;
}

static void EndRun() {
    StopFrameWorkers();
    FreeRestRecord();
    delete toyState.helpFont;
    toyState.helpFont = nullptr;
    ShutdownGraphics();
    runPhase = RUN_ENDED;
}

int ToyPlaying() { return runPhase == RUN_PLAYING && !toyState.exitRequested && !runEndRequested; }

int ToyStep() {
    // Esc released, or an end asked for (a run-time error): the run ends now;
    // after an end asked for, none starts.
    if ((runPhase == RUN_INTRO || runPhase == RUN_PLAYING) && (toyState.exitRequested || runEndRequested))
        EndRun();
    else if (runPhase == RUN_STARTING && runEndRequested)
        runPhase = RUN_ENDED;
    switch (runPhase) {
    case RUN_STARTING:
        StartIntro();
        runPhase = RUN_INTRO;
        return 0;
    case RUN_INTRO:
        if (IntroShowing()) return INTRO_POLL_MS;
        BeginPlay();
        runPhase = RUN_PLAYING;
        return 0;
    case RUN_PLAYING:
        AutopilotStep();
        ToyFrame();
        // Paced: it returns at the frame's slot, on every front end that can wait.
        PresentFrame();
        return 0;
    case RUN_ENDED:
        break;
    }
    return TOY_RUN_ENDED;
}

void ToyStop() {
    if (runPhase != RUN_STARTING && runPhase != RUN_ENDED) EndRun();
    runPhase = RUN_ENDED;
}

void ToyRestart(int width, int height) {
    ToyStop();
    // A new run begins as the first does: the whole canvas for viewport.
    ResetViewport();
    SetScreenSize(width, height);
    runPhase = RUN_STARTING;
}

void ToyMain() {
    runPhase = RUN_STARTING;
    for (int wait; (wait = ToyStep()) != TOY_RUN_ENDED;)
        if (wait) PlatformSleep((unsigned)wait);
}
