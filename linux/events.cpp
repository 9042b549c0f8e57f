// The SDL window's events: input handed to the core as the Windows window
// procedure hands it over, and each finger on a touch screen as a brush of its
// own; closing, resizing and exposing the window answered as the loop needs.
#include <SDL.h>
#include <math.h>
#include "base/input.h"
#include "linux/front_end.h"
#include "linux/scale.h"

static int FromMainWindow(uint32_t windowId) { return sdlWindow && windowId == SDL_GetWindowID(sdlWindow); }

static PumpResult Key(const SDL_KeyboardEvent& k, int down) {
    const int alt = (k.keysym.mod & KMOD_ALT) != 0;
    // Alt+F4 closes the window, as the system does on Windows.
    if (down && alt && k.keysym.scancode == SDL_SCANCODE_F4) return PUMP_STOP;
    InputKey(VirtualKey(k.keysym.scancode), down, alt);
    return PUMP_GO_ON;
}

static void Button(uint8_t button, int down) {
    if (button == SDL_BUTTON_LEFT)
        InputButton(BUTTON_LEFT, down);
    else if (button == SDL_BUTTON_MIDDLE)
        InputButton(BUTTON_MIDDLE, down);
    else if (button == SDL_BUTTON_RIGHT)
        InputButton(BUTTON_RIGHT, down);
}

// A finger's place comes in fractions of the window, 0 to 1; in the toy's
// pixels as the mouse's.
static void Finger(const SDL_TouchFingerEvent& t, TouchPhase phase) {
    if (t.windowID && !FromMainWindow(t.windowID)) return;
    const int w = frontEnd.width, h = frontEnd.height;
    int x = (int)floorf(t.x * (float)w), y = (int)floorf(t.y * (float)h);
    x = x < 0 ? 0 : x >= w ? w - 1 : x;
    y = y < 0 ? 0 : y >= h ? h - 1 : y;
    // Finger ids are unique on their device only.
    const int64_t finger = (int64_t)((uint64_t)t.touchId * 0x9E3779B97F4A7C15ull ^ (uint64_t)t.fingerId);
    InputTouch(finger, phase, ToyCoordinate(x, frontEnd.scale) + frontEnd.offsetX,
               ToyCoordinate(y, frontEnd.scale));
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
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e.tfinger, e.type == SDL_FINGERDOWN ? TOUCH_DOWN
                              : e.type == SDL_FINGERUP ? TOUCH_UP
                                                       : TOUCH_MOVE);
            break;
        // SDL also plays every touch as the mouse; the fingers have brushes of their own.
        case SDL_MOUSEMOTION:
            if (!FromMainWindow(e.motion.windowID) || e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Client coordinates of the canvas (a block of the scale is one
            // pixel of it).
            InputPointerMove(ToyCoordinate(e.motion.x, frontEnd.scale) + frontEnd.offsetX,
                             ToyCoordinate(e.motion.y, frontEnd.scale));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (!FromMainWindow(e.button.windowID)) {
                SdlRaise();
                break;
            }
            Button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL:
            InputWheel(e.wheel.y * 120, 0);
            break;
        }
    }
    return result;
}
