// The browser front end's entry and its loop: the toy registered as on
// Windows, started at the page's size, and stepped from the animation
// callbacks, its frames by the step clock (30 frames a second, at most one per
// callback). The page's events arrive through the Web* functions, called by
// page.js as they come.
#include <emscripten.h>
#include <emscripten/html5.h>
#include "base/input.h"
#include "base/settings.h"
#include "media/frame_rate.h"
#include "toy/toy.h"
#include "web/step_clock.h"
#include "web/front_end.h"

static StepClock stepClock;
static int restartPending;
static int looping;
static int runOver;
static intptr_t loopGeneration;  // a loop whose generation has passed ends itself

// ?auto in the address starts the autopilot brush; ?auto&seed=N picks its path
// (the same N, the same frames, as with the Linux program's --seed N, which
// also takes 0 to 4294967295 only: another value is refused on the console
// and a new path taken).
EM_JS(int, AutopilotAsked, (), { return new URLSearchParams(location.search).has('auto') ? 1 : 0; });
EM_JS(uint32_t, AutopilotSeed, (), {
    var seed = new URLSearchParams(location.search).get('seed');
    if (seed !== null && /^[0-9]{1,10}$/.test(seed) && Number(seed) <= 4294967295) return Number(seed);
    if (seed !== null)
        console.warn('Undarel: ?seed= wants a number from 0 to 4294967295, not ' + JSON.stringify(seed.slice(0, 40)) +
                     '; a new path instead');
    return (Date.now() ^ Math.random() * 4294967296) >>> 0;
});

// ?fps shows the frame rate and the load in the lower left corner, as the
// Linux program's --fps.
EM_JS(int, FrameRateAsked, (), { return new URLSearchParams(location.search).has('fps') ? 1 : 0; });

// The page's hint after the intro (page.js decides whether to show it), and
// the page's own scale again after an intro drawn larger (a restart).
EM_JS(void, PagePlaying, (), { undarelPage.playing(); });

// The help panel as on Windows but for Esc, which ends no page: it closes the
// page's panel or leaves full screen (page.js).
static const char PAGE_HELP_TEXT[] =
    "Conrol Keys:\n\n\nQutes, Enter - change Color\n\nSpace - set On/Off Dots\n"
    "...............................................................................\n\n"
    "1, 2, 3, 4 - set Brush Size\n\n7, 8, 9, 0 - set Brush Force\n"
    "...............................................................................\n\n"
    "F1 - hide/show Help\n\nEsc - leave Full Screen\n"
    "...............................................................................\n\n\n"
    "And... - Mouse Click & Motion";

// The toy's steps follow each other at once within a callback, except that a
// frame waits for its slot of the step clock (one at most a callback) and the
// intro's poll for the next callback.
static EM_BOOL StepToy(double now) {
    if (restartPending) {
        restartPending = 0;
        ToyRestart(USE_SCREEN_SIZE, 1024);
        stepClock = {0, 0};
    }
    for (;;) {
        const int frame = ToyPlaying();
        if (frame && !StepDue(&stepClock, now)) return EM_TRUE;
        const int wait = ToyStep();
        if (frame && frameRateShown && FrameRateCount(now / 1000.0)) ShowFrameRate();
        if (wait == TOY_RUN_ENDED) {
            looping = 0;
            runOver = 1;
            return EM_FALSE;
        }
        if (!frame && ToyPlaying()) {  // the intro has just ended
            PagePlaying();
            if (restartPending) return EM_TRUE;
        }
        if (frame || wait > 0) return EM_TRUE;
    }
}

// With ?fps, the time between callbacks counts as waited: the load is the
// share of the time in them.
static double callbackEnded;  // milliseconds; 0 before the first

static EM_BOOL OnAnimationFrame(double now, void* generation) {
    if ((intptr_t)generation != loopGeneration || !looping) return EM_FALSE;
    if (frameRateShown && callbackEnded > 0) FrameRateIdle((emscripten_get_now() - callbackEnded) / 1000.0);
    const EM_BOOL more = StepToy(now);
    callbackEnded = frameRateShown ? emscripten_get_now() : 0;
    return more;
}

static void StartLoop() {
    if (looping || runOver) return;
    looping = 1;
    stepClock = {0, 0};
    callbackEnded = 0;  // a hidden page waited for nothing
    emscripten_request_animation_frame_loop(OnAnimationFrame, (void*)++loopGeneration);
}

// Returns 1 for the toy's own keys, whose browser meaning (scrolling, the
// browser's help, quick find) the page then suppresses. Esc is the page's: it
// leaves full screen.
extern "C" EMSCRIPTEN_KEEPALIVE int WebKey(int down, int keyCode, int alt) {
    if (keyCode == KEY_ESCAPE) return 0;
    return InputKey(keyCode, down, alt);
}

// The mouse: kind 0 move, 1 button down, 2 button up; x, y in device pixels
// of the page; button 0 left, 1 middle, 2 right. A press also moves the
// pointer first: a finger lands where no move came before it.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPointer(int kind, int x, int y, int button) {
    x -= WindowLeft();
    y -= WindowTop();
    if (kind == 0) {
        InputPointerMove(x, y);
        return;
    }
    if (kind == 1) InputPointerAt(x, y);
    InputButton(button == 1 ? BUTTON_MIDDLE : button == 2 ? BUTTON_RIGHT : BUTTON_LEFT, kind == 1);
}

// A finger (or a pen): kind as for the mouse, `finger` the pointer's id.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTouch(int kind, int finger, int x, int y) {
    const TouchPhase phase = kind == 1 ? TOUCH_DOWN : kind == 2 ? TOUCH_UP : TOUCH_MOVE;
    InputTouch(finger, phase, x - WindowLeft(), y - WindowTop());
}

// The page's size changed (a resize, a rotation, full screen): the toy starts
// again at the new size with the next animation callback, without the intro
// once it is over.
extern "C" EMSCRIPTEN_KEEPALIVE void WebResized() { restartPending = 1; }

// A hidden page takes no animation callbacks; the loop ends and starts again.
extern "C" EMSCRIPTEN_KEEPALIVE void WebVisible(int visible) {
    if (visible) StartLoop();
    else looping = 0;
}

// The page has no screen-saver preview: the toy as it registers itself.
void RegisterApplication() { RegisterToy(); }

int main() {
    StartFramework();
    RegisterApplication();
    toyOptions.helpText = PAGE_HELP_TEXT;
    if (FrameRateAsked()) FrameRateStart();
    if (AutopilotAsked()) {
        toyOptions.autopilot = 1;
        toyOptions.autopilotSeed = AutopilotSeed();
    }
    toyOptions.keepShortPresses = 1;
    // The intro at once, at the page's size; the rest from the animation callbacks.
    ToyRestart(USE_SCREEN_SIZE, 1024);
    ToyStep();
    StartLoop();
    return 0;
}
