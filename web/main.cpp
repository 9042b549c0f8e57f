// The browser front end's entry and its loop: the toy registered as on
// Windows, started at the page's size, and driven one frame per animation
// callback by the step clock (30 frames a second, at most one per callback),
// with the intro polled instead of waited for. The page's events arrive
// through the Web* functions, called by page.js as they come.
#include <emscripten.h>
#include <emscripten/html5.h>
#include "base/hooks.h"
#include "base/input.h"
#include "base/pacer.h"
#include "base/settings.h"
#include "base/timers.h"
#include "canvas/canvas.h"
#include "toy/autopilot.h"
#include "toy/toy.h"
#include "web/step_clock.h"
#include "web/front_end.h"

enum Phase { INTRO, PLAYING };
static Phase phase;
static StepClock stepClock;
static int restartPending;
static int looping;
static intptr_t loopGeneration;  // a loop whose generation has passed ends itself

// ?auto in the address starts the autopilot brush; ?auto&seed=N picks its path
// (the same N, the same frames, as with the Linux program's --seed N).
EM_JS(int, AutopilotAsked, (), { return new URLSearchParams(location.search).has('auto') ? 1 : 0; });
EM_JS(uint32_t, AutopilotSeed, (), {
    var seed = new URLSearchParams(location.search).get('seed');
    return seed !== null && /^[0-9]+$/.test(seed) ? Number(seed) >>> 0 : (Date.now() ^ Math.random() * 4294967296) >>> 0;
});

static void StartToy() {
    // A new size takes the whole new canvas: forget the last run's viewport.
    ResetViewport();
    SetScreenSize(USE_SCREEN_SIZE, 1024);
    ToyShowIntro();
    // The frames are paced by the step clock; the pacer must never wait.
    framePacer.enabled = 0;
    phase = INTRO;
    stepClock = {0, 0};
}

// A new size once the intro is over: the toy again at once, without it,
// its settings kept.
static void RestartToy() {
    ResetViewport();
    SetScreenSize(USE_SCREEN_SIZE, 1024);
    ToyRestart();
    framePacer.enabled = 0;
    stepClock = {0, 0};
}

static EM_BOOL OnAnimationFrame(double now, void* generation) {
    if ((intptr_t)generation != loopGeneration || !looping) return EM_FALSE;
    if (runEnded || toyState.exitRequested) {
        looping = 0;
        return EM_FALSE;
    }
    if (restartPending) {
        restartPending = 0;
        ToyEnd();
        // During the intro, the intro again at the new size.
        if (phase == PLAYING) RestartToy();
        else StartToy();
        if (toyState.exitRequested) return EM_TRUE;
    }
    if (phase == INTRO) {
        if (IntroShowing()) return EM_TRUE;
        ToyBeginPlay();
        phase = PLAYING;
    }
    if (!StepDue(&stepClock, now)) return EM_TRUE;
    AutopilotStep();
    ToyFrame();
    PresentFrame();
    return EM_TRUE;
}

static void StartLoop() {
    if (looping || runEnded) return;
    looping = 1;
    stepClock = {0, 0};
    emscripten_request_animation_frame_loop(OnAnimationFrame, (void*)++loopGeneration);
}

// Keys the Windows program receives as WM_SYSKEYDOWN (Alt, F10, anything with
// Alt) never reach its input record; Esc is the page's (it leaves full screen).
static const int VK_ESCAPE = 27, VK_MENU = 18, VK_F10 = 121;

// Returns 1 for the toy's own keys, whose browser meaning (scrolling, the
// browser's help, quick find) the page then suppresses.
extern "C" EMSCRIPTEN_KEEPALIVE int WebKey(int down, int keyCode, int alt) {
    if (alt || keyCode == VK_MENU || keyCode == VK_F10 || keyCode == VK_ESCAPE) return 0;
    if (keyCode <= 0 || keyCode > 255) return 0;
    lastWParam = (uintptr_t)keyCode;
    lastLParam = 0;
    if (down) {
        AutopilotStop();
        RecordKeyDown((uintptr_t)keyCode);
        if (appHooks.onKeyDown) appHooks.onKeyDown();
    } else {
        RecordKeyUp((uintptr_t)keyCode);
        if (appHooks.onKeyUp) appHooks.onKeyUp();
    }
    // Enter, Space, the brush digits 1 to 4, 7 to 0, F1 and the quote key.
    return keyCode == 13 || keyCode == 32 || (keyCode >= '0' && keyCode <= '4') ||
           (keyCode >= '7' && keyCode <= '9') || keyCode == 112 || keyCode == 222;
}

// kind 0 move, 1 button down, 2 button up; x, y in device pixels of the page;
// button 0 left (and any finger), 1 middle, 2 right. A press also moves the
// pointer first: a finger lands where no move came before it.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPointer(int kind, int x, int y, int button) {
    x -= WindowLeft();
    y -= WindowTop();
    lastMouseX = x;
    lastMouseY = y;
    lastLParam = (intptr_t)((uint32_t)(x & 0xFFFF) | (uint32_t)(y & 0xFFFF) << 16);
    if (kind != 2 && (x != inputState.mouseX || y != inputState.mouseY || kind == 0)) {
        RecordMouseMove(x, y);
        if (appHooks.onMouseMove) appHooks.onMouseMove();
    }
    if (kind == 0) return;
    const int isDown = kind == 1;
    if (isDown) AutopilotStop();
    HookFunc hook;
    if (isDown) inputState.buttonDown = 1;
    else inputState.buttonUp = 1;
    if (button == 1) {
        inputState.middleButton = 1;
        hook = isDown ? appHooks.onMiddleButtonDown : appHooks.onMiddleButtonUp;
    } else if (button == 2) {
        inputState.rightButton = 1;
        hook = isDown ? appHooks.onRightButtonDown : appHooks.onRightButtonUp;
    } else {
        inputState.leftButton = 1;
        hook = isDown ? appHooks.onLeftButtonDown : appHooks.onLeftButtonUp;
    }
    if (hook) hook();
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
    if (AutopilotAsked()) AutopilotStart(AutopilotSeed());
    StartToy();
    StartLoop();
    return 0;
}
