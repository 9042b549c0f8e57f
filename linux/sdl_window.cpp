// The SDL window of the full-screen and window modes: one streaming texture
// of the canvas's size in SDL_PIXELFORMAT_ARGB8888, whose bytes in memory are
// blue, green, red, alpha like the back buffer's, copied without blending, so
// the screen shows the back buffer's bytes exactly (alpha ignored). Input
// becomes the toy's record as the Windows window procedure writes it.
#include <SDL.h>
#include <stdio.h>
#include <string.h>
#include "canvas/canvas.h"
#include "linux/front_end.h"
#include "linux/options.h"
#include "base/hooks.h"
#include "base/input.h"
#include "base/settings.h"
#include "toy/autopilot.h"

static SDL_Window* window;
static SDL_Renderer* renderer;
static SDL_Texture* texture;
static int textureWidth, textureHeight;
static int fullScreen;
// Black windows over the other displays in the full-screen mode.
static const int MAX_DISPLAYS = 16;
static SDL_Window* blackWindows[MAX_DISPLAYS];
static int blackWindowCount;

// The display under the pointer: the one the user is looking at.
static int CurrentDisplay() {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    int n = SDL_GetNumVideoDisplays();
    for (int d = 0; d < n; d++) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(d, &r) == 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return d;
    }
    return 0;
}

static void CoverOtherDisplays(int current) {
    int n = SDL_GetNumVideoDisplays();
    for (int d = 0; d < n && blackWindowCount < MAX_DISPLAYS; d++) {
        SDL_Rect r;
        if (d == current || SDL_GetDisplayBounds(d, &r) != 0) continue;  // unreadable: skipped
        SDL_Window* w = SDL_CreateWindow("", r.x, r.y, r.w, r.h,
                                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
        if (!w) continue;
        SDL_Surface* s = SDL_GetWindowSurface(w);
        if (s) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            SDL_UpdateWindowSurface(w);
        }
        blackWindows[blackWindowCount++] = w;
    }
}

static char* Utf8(const wchar_t* text, char* out, size_t size) {
    size_t n = 0;
    for (; text && *text && n + 4 < size; text++) {
        uint32_t c = (uint32_t)*text;
        if (c < 0x80) {
            out[n++] = (char)c;
        } else if (c < 0x800) {
            out[n++] = (char)(0xC0 | c >> 6), out[n++] = (char)(0x80 | (c & 0x3F));
        } else {
            out[n++] = (char)(0xE0 | c >> 12), out[n++] = (char)(0x80 | (c >> 6 & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        }
    }
    out[n] = '\0';
    return out;
}

int SdlOpen(const RunOptions& options, char* error, size_t errorSize) {
    // The program handles SIGTERM and SIGINT itself (see main.cpp).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An X11 program (its hack modes draw into X windows): no other video
    // driver may stand in when there is no X display (SDL_VIDEODRIVER still wins).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // As a hack the program runs while the screen saver does: SDL must not
    // hold the screen saver off.
    const int foreign = options.mode == RUN_ROOT || options.mode == RUN_WINDOW_ID;
    if (foreign) SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        snprintf(error, errorSize, "cannot open the display (%s)", SDL_GetError());
        return 1;
    }
    if (foreign) return 0;  // SDL only for the display's refresh rate
    char title[256];
    Utf8(shellSettings.title, title, sizeof title);
    if (options.mode == RUN_FULL_SCREEN) {
        int d = CurrentDisplay();
        SDL_Rect r;
        if (SDL_GetDisplayBounds(d, &r) != 0) {
            snprintf(error, errorSize, "cannot read the display's size (%s)", SDL_GetError());
            return 1;
        }
        window = SDL_CreateWindow(title, r.x, r.y, r.w, r.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
        fullScreen = 1;
    } else {
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    }
    // Shown only once it has its renderer: an OpenGL renderer makes SDL
    // create the X window anew.
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!window || !renderer) {
        snprintf(error, errorSize, "cannot open a window (%s)", SDL_GetError());
        return 1;
    }
    SDL_ShowWindow(window);
    SDL_GetWindowSize(window, &frontEnd.width, &frontEnd.height);
    if (fullScreen) CoverOtherDisplays(SDL_GetWindowDisplayIndex(window));
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return 0;
}

void SdlClose() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    for (int i = 0; i < blackWindowCount; i++) SDL_DestroyWindow(blackWindows[i]);
    texture = nullptr, renderer = nullptr, window = nullptr, blackWindowCount = 0;
    SDL_Quit();
}

int SdlCreateTexture(int width, int height) {
    if (texture && textureWidth == width && textureHeight == height) return 1;
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return 0;
    // The canvas's alpha bytes are no coverage (the bands carry alpha 0).
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    textureWidth = width, textureHeight = height;
    return 1;
}

static void Show() {
    SDL_Rect all = {-frontEnd.offsetX, 0, textureWidth, textureHeight};
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &all);
    SDL_RenderPresent(renderer);
}

// Copies the rectangle (canvas coordinates, top-down) of the bottom-up canvas
// into the texture, then shows the whole texture.
void SdlPresent(const uint8_t* pixels, int x, int y, int width, int height) {
    if (!texture || !pixels) return;
    SDL_Rect r = {x, y, width, height};
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &r, &out, &pitch) != 0) return;
    const size_t rowBytes = (size_t)canvas.width * 4;
    for (int row = 0; row < height; row++) {
        const uint8_t* src = pixels + (size_t)(canvas.height - 1 - (y + row)) * rowBytes + (size_t)x * 4;
        memcpy((uint8_t*)out + (size_t)row * pitch, src, (size_t)width * 4);
    }
    SDL_UnlockTexture(texture);
    Show();
}

void SdlRaise() {
    if (window) SDL_RaiseWindow(window);
}

int SdlRefreshRate() {
    SDL_DisplayMode mode;
    int d = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (d < 0 || SDL_GetCurrentDisplayMode(d, &mode) != 0) return 0;
    return mode.refresh_rate;
}

static void Call(HookFunc hook) {
    if (hook) hook();
}

// The record's button flags and the application's hooks, as the Windows
// window procedure sets and calls them.
static void Button(int button, int down) {
    inputState.buttonDown |= down;
    inputState.buttonUp |= !down;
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

static int FromMainWindow(uint32_t windowId) { return window && windowId == SDL_GetWindowID(window); }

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
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                result = PUMP_STOP;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                if (texture) Show();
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
            // Client coordinates of the canvas, 16 bits each as in lParam.
            lastMouseX = (e.motion.x + frontEnd.offsetX) & 0xFFFF;
            lastMouseY = e.motion.y & 0xFFFF;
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
