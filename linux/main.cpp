// The Linux program's entry: the command line, the window, and the toy's
// loop on one thread, which pumps the window's events between frames. A
// resize of the window restarts the toy at the new size, as the Windows
// program's display-change rule would end it: without the intro once it has
// been shown, the settings kept. Esc, closing the window, its going away,
// SIGTERM, SIGINT and SIGHUP end the program with 0; losing the display ends
// it with 1.
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include "base/pacer.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/timers.h"
#include "canvas/canvas.h"
#include "linux/front_end.h"
#include "linux/options.h"
#include "linux/scale.h"
#include "toy/autopilot.h"
#include "toy/toy.h"

void RegisterApplication() { RegisterToy(); }

static void OnSignal(int) { frontEnd.stopRequested = 1; }

// The X server ended or the connection broke. Xlib's own handler would call
// exit(), whose handlers close the windows over the dead connection, and
// SDL's wait for the server's answer there spins for ever.
static int OnDisplayLost(Display*) {
    static const char message[] = "undarel: the display connection was lost\n";
    ssize_t written = write(2, message, sizeof message - 1);
    (void)written;
    _exit(1);
}

// UNDAREL_TRACE_FRAMES=1: a line on stderr per frame presented, for the
// tests that count frames from outside.
static int traceFrames;
static unsigned framesPresented;

static void CloseWindows() {
    if (frontEnd.foreign) X11Close();
    SdlClose();
}

static PumpResult Pump() {
    PumpResult r = frontEnd.foreign ? X11Pump() : SdlPump();
    TickDueTimers();
    return frontEnd.stopRequested ? PUMP_STOP : r;
}

// The intro is over: from here on a resize restarts the toy without it.
static int introShown;

// One run of the toy at the window's present size, until it ends (Esc) or
// the front end stops or resizes it.
static PumpResult RunToy() {
    // A restart begins as the first start does: the whole canvas for viewport.
    ResetViewport();
    SetScreenSize(ScaledSide(frontEnd.width, frontEnd.scale), ScaledSide(frontEnd.height, frontEnd.scale));
    PumpResult r = PUMP_GO_ON;
    if (introShown) {
        ToyRestart();
    } else {
        ToyShowIntro();
        while (!toyState.exitRequested && IntroShowing() && (r = Pump()) == PUMP_GO_ON) PlatformSleep(10);
        // A resize during the intro shows it again at the new size.
        if (r == PUMP_GO_ON && !toyState.exitRequested) {
            ToyBeginPlay();
            introShown = 1;
        }
    }
    while (introShown && !toyState.exitRequested && (r = Pump()) == PUMP_GO_ON) {
        AutopilotStep();
        ToyFrame();
        PresentFrame();
        if (traceFrames) fprintf(stderr, "undarel: frame %u\n", ++framesPresented);
    }
    ToyEnd();
    return r;
}

int main(int argc, char** argv) {
    RunOptions options;
    char error[512];
    switch (ParseOptions(argc, argv, getenv("XSCREENSAVER_WINDOW"), &options, error, sizeof error)) {
    case PARSE_HELP:
        fputs(USAGE_TEXT, stdout);
        return 0;
    case PARSE_BAD:
        fprintf(stderr, "undarel: %s\n", error);
        return 2;
    case PARSE_RUN:
        break;
    }
    // From here on a stop request waits for the next pump: a daemon that ends
    // the hack while it starts still sees it exit with 0.
    struct sigaction stop;
    memset(&stop, 0, sizeof stop);
    stop.sa_handler = OnSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
    frontEnd.scale = options.scale ? options.scale : ScaleForDpi(DisplayDpi());
    StartFramework();
    RegisterApplication();  // title, sizes, intro
    frontEnd.foreign = options.mode == RUN_ROOT || options.mode == RUN_WINDOW_ID;
    int code = SdlOpen(options, error, sizeof error);
    if (!code && frontEnd.foreign) code = X11Open(options.windowId, error, sizeof error);
    if (code) {
        fprintf(stderr, "undarel: %s\n", error);
        CloseWindows();
        return code;
    }
    XSetIOErrorHandler(OnDisplayLost);
    atexit(CloseWindows);
    const char* trace = getenv("UNDAREL_TRACE_FRAMES");
    traceFrames = trace && *trace && *trace != '0';
    if (options.autopilot)
        AutopilotStart(options.seedGiven ? options.seed : (uint32_t)time(nullptr) ^ (uint32_t)getpid() << 16);
    while (RunToy() == PUMP_RESIZE) {
    }
    return 0;
}
