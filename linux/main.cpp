// The Linux program's entry: the command line, the window, and the toy's
// loop on one thread, which pumps the window's events between frames. A
// resize of the window restarts the toy at the new size, as the Windows
// program's display-change rule would end it: without the intro once it has
// been shown, the settings kept. Esc, closing the window, its going away,
// SIGTERM, SIGINT and SIGHUP end the program with 0; losing the display ends
// it with 1.
#include <X11/Xlib.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include "base/errors.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/timers.h"
#include "canvas/canvas.h"
#include "linux/front_end.h"
#include "linux/options.h"
#include "linux/scale.h"
#include "linux/xscreensaver_list.h"
#include "media/frame_rate.h"
#include "toy/toy.h"
#include "undarel_version.h"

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
    FrameRateStop();
}

static PumpResult Pump() {
    PumpResult r = frontEnd.foreign ? X11Pump() : SdlPump();
    TickDueTimers();
    return frontEnd.stopRequested ? PUMP_STOP : r;
}

// A run at the window's size: the toy's screen is 1 / scale of it; an intro
// yet to come that would not fit is drawn larger and shown reduced.
static void RestartAtWindowSize() {
    frontEnd.shrink = toyState.introShown ? 0 : IntroShrinkStep(frontEnd.width, frontEnd.height, frontEnd.scale);
    if (frontEnd.shrink)
        ToyRestart(ShrunkSide(frontEnd.width, frontEnd.shrink), ShrunkSide(frontEnd.height, frontEnd.shrink));
    else
        ToyRestart(ScaledSide(frontEnd.width, frontEnd.scale), ScaledSide(frontEnd.height, frontEnd.scale));
}

static double Seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The toy's steps with the window's events pumped between them; a step's
// wait is slept in slices short enough for the events.
static const unsigned PUMP_SLICE_MS = 10;

static void RunToy() {
    RestartAtWindowSize();
    for (;;) {
        const int frame = ToyPlaying();
        const int wait = ToyStep();
        if (wait == TOY_RUN_ENDED) return;
        if (frame && traceFrames) fprintf(stderr, "undarel: frame %u\n", ++framesPresented);
        if (frame && frameRateShown && FrameRateCount(Seconds())) ShowFrameRate();
        const PumpResult r = Pump();
        if (r == PUMP_STOP) break;
        // The play begins at the window's own scale, before its first frame.
        if (r == PUMP_RESIZE || (frontEnd.shrink && ToyPlaying())) RestartAtWindowSize();
        else if (wait > 0) PlatformSleep((unsigned)wait < PUMP_SLICE_MS ? (unsigned)wait : PUMP_SLICE_MS);
    }
    ToyStop();
}

// Where Debian's XScreenSaver keeps the defaults a missing ~/.xscreensaver
// starts from.
static const char XSCREENSAVER_DEFAULTS[] = "/etc/X11/app-defaults/XScreenSaver";

// The calling user's home: $HOME, else the password database's.
static const char* HomeFolder() {
    const char* home = getenv("HOME");
    if (home && *home) return home;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : nullptr;
}

int main(int argc, char** argv) {
    RunOptions options;
    char error[512];
    const ParseResult parsed = ParseOptions(argc, argv, getenv("XSCREENSAVER_WINDOW"), &options, error, sizeof error);
    switch (parsed) {
    case PARSE_HELP: {
        static char usage[4096];
        FormatUsage(usage, sizeof usage);
        fputs(usage, stdout);
        return 0;
    }
    case PARSE_VERSION:
        puts("undarel " UNDAREL_VERSION);
        return 0;
    case PARSE_BAD:
        fprintf(stderr, "undarel: %s\n", error);
        return 2;
    case PARSE_ADD_TO_XSCREENSAVER:
    case PARSE_REMOVE_FROM_XSCREENSAVER:
        return EditXScreenSaverList(parsed == PARSE_ADD_TO_XSCREENSAVER, HomeFolder(), XSCREENSAVER_DEFAULTS);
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
    if (options.fps) FrameRateStart();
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
    toyOptions.autopilot = options.autopilot;
    toyOptions.autopilotSeed = options.seedGiven ? options.seed : (uint32_t)time(nullptr) ^ (uint32_t)getpid() << 16;
    toyOptions.keepShortPresses = 1;
    RunToy();
    // A run-time error was shown and asked for the end: 1.
    return runEndRequested ? 1 : 0;
}
