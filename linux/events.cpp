// The SDL window's events: input becomes the toy's record as the Windows
// window procedure writes it; closing, resizing and exposing the window
// answered as the loop needs.
#include <SDL.h>
#include "base/hooks.h"
#include "base/input.h"
#include "linux/front_end.h"
#include "toy/autopilot.h"

static void Call(HookFunc hook) {
    if (hook) hook();
}

// The record's button flags and the application's hooks, as the Windows
// window procedure sets and calls them.
static void Button(int button, int down) {
    if (down)
        inputState.buttonDown = 1;
    else
        inputState.buttonUp = 1;
    if (button == SDL_BUTTON_LEFT) {
        inputState.leftButton = 1;
        Call(down ? appHooks.onLeftButtonDown : appHooks.onLeftButtonUp);
    } else if (button == SDL_BUTTON_RIGHT) {
        inputState.rightButton = 1;
        Call(down ? appHooks.onRightButtonDown : appHooks.onRightButtonUp);
    } else if (button == SDL_BUTTON_MIDDLE) {
        inputState.middleButton = 1;
        Call(down ? appHooks.onMiddleButtonDown : appHooks.onMiddleButtonUp);
    }
}

static int FromMainWindow(uint32_t windowId) { return sdlWindow && windowId == SDL_GetWindowID(sdlWindow); }

// Keys held with Alt, Alt itself and F10 are system keys on Windows and never
// reach the record; Alt+F4 closes the window.
static PumpResult Key(const SDL_KeyboardEvent& k, int down) {
    const SDL_Scancode sc = k.keysym.scancode;
    if ((k.keysym.mod & KMOD_ALT) || sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT || sc == SDL_SCANCODE_F10)
        return down && sc == SDL_SCANCODE_F4 && (k.keysym.mod & KMOD_ALT) ? PUMP_STOP : PUMP_GO_ON;
    const int vk = VirtualKey(sc);
    if (!vk) return PUMP_GO_ON;
    lastWParam = (uintptr_t)vk;
    if (down) {
        AutopilotStop();
        RecordKeyDown((uintptr_t)vk);
        Call(appHooks.onKeyDown);
    } else {
        RecordKeyUp((uintptr_t)vk);
        Call(appHooks.onKeyUp);
    }
    return PUMP_GO_ON;
}

PumpResult SdlPump() {
    PumpResult result = PUMP_GO_ON;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            result = PUMP_STOP;
            break;
        case SDL_WINDOWEVENT:
            if (!FromMainWindow(e.window.windowID)) {
                // A black window takes no focus: the toy's window gets it back.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SdlRaise();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    SDL_Window* black = SDL_GetWindowFromID(e.window.windowID);
                    if (black) SDL_UpdateWindowSurface(black);
                }
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                result = PUMP_STOP;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                if (framesShown) SDL_UpdateWindowSurface(sdlWindow);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                if (e.window.data1 != frontEnd.width || e.window.data2 != frontEnd.height) {
                    frontEnd.width = e.window.data1, frontEnd.height = e.window.data2;
                    if (result != PUMP_STOP) result = PUMP_RESIZE;
                }
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (Key(e.key, e.type == SDL_KEYDOWN) == PUMP_STOP) result = PUMP_STOP;
            break;
        case SDL_MOUSEMOTION:
            if (!FromMainWindow(e.motion.windowID)) break;
            // Client coordinates of the canvas (a block of the scale is one
            // pixel of it), 16 bits each as in lParam.
            lastMouseX = (e.motion.x / frontEnd.scale + frontEnd.offsetX) & 0xFFFF;
            lastMouseY = e.motion.y / frontEnd.scale & 0xFFFF;
            RecordMouseMove(lastMouseX, lastMouseY);
            Call(appHooks.onMouseMove);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!FromMainWindow(e.button.windowID)) {
                SdlRaise();
                break;
            }
            if (e.type == SDL_MOUSEBUTTONDOWN) AutopilotStop();
            Button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL:
            // WM_MOUSEWHEEL's wParam: the delta (120 a notch) in the high 16 bits.
            inputState.wheel = (int32_t)((uint32_t)(uint16_t)(int16_t)(e.wheel.y * 120) << 16);
            Call(appHooks.onMouseWheel);
            break;
        }
    }
    return result;
}
