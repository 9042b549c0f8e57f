// The SDL window of the full-screen and window modes. Frames go into the
// window's own surface (on X11 a shared-memory image of the window's visual,
// 32 bits a pixel: blue, green, red, pad, the back buffer's bytes), one copy
// a row, then to the screen: no renderer. An OpenGL renderer's streaming
// texture shows the same bytes (BLENDMODE_NONE), but where the display has no
// GPU (Mesa's llvmpipe) its upload costs several times the whole frame's
// drawing and a dozen busy threads. Input becomes the toy's record as the
// Windows window procedure writes it.
#include <SDL.h>
#include <stdio.h>
#include <string.h>
#include "base/hooks.h"
#include "base/input.h"
#include "base/platform.h"
#include "base/settings.h"
#include "canvas/canvas.h"
#include "linux/front_end.h"
#include "linux/options.h"
#include "toy/autopilot.h"

static SDL_Window* window;
static int fullScreen;
static int framesShown;  // a frame is in the window surface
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
    // The window surface in memory shared with the X server, not a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    if (!window) {
        snprintf(error, errorSize, "cannot open a window (%s)", SDL_GetError());
        return 1;
    }
    SDL_ShowWindow(window);
    SDL_GetWindowSize(window, &frontEnd.width, &frontEnd.height);
    if (fullScreen) CoverOtherDisplays(SDL_GetWindowDisplayIndex(window));
    return 0;
}

void SdlClose() {
    if (window) SDL_DestroyWindow(window);
    for (int i = 0; i < blackWindowCount; i++) SDL_DestroyWindow(blackWindows[i]);
    window = nullptr, blackWindowCount = 0, framesShown = 0;
    SDL_Quit();
}

// The window's surface at the window's present size (SDL makes it anew
// after a resize); 0 when there is none.
int SdlPrepareSurface() {
    framesShown = 0;
    return window && SDL_GetWindowSurface(window) != nullptr;
}

static SDL_Rect shownBands[MAX_BLIT_BANDS];

void SdlPresent(const uint8_t* pixels, int x, int width, const int32_t* rows, int count) {
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || !pixels) return;
    int left = x - frontEnd.offsetX, right = left + width;
    if (left < 0) left = 0;
    if (right > surface->w) right = surface->w;
    if (left >= right) return;
    const Uint32 format = surface->format->format;
    // The back buffer's bytes as they are when the window's pixels are 32-bit
    // blue, green, red, pad (every 24-bit true-colour X visual); converted
    // otherwise.
    const int same = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const size_t rowBytes = (size_t)canvas.width * 4;
    int shown = 0;
    for (int i = 0; i < count && shown < MAX_BLIT_BANDS; i++) {
        int y = rows[2 * i], height = rows[2 * i + 1];
        if (!ClipBand(y, height, surface->h)) continue;
        for (int row = y; row < y + height; row++) {
            const uint8_t* src = pixels + (size_t)(canvas.height - 1 - row) * rowBytes + (size_t)(left + frontEnd.offsetX) * 4;
            uint8_t* dst = (uint8_t*)surface->pixels + (size_t)row * surface->pitch +
                           (size_t)left * surface->format->BytesPerPixel;
            if (same)
                memcpy(dst, src, (size_t)(right - left) * 4);
            else
                SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_ARGB8888, src, (int)rowBytes, format, dst,
                                  surface->pitch);
        }
        shownBands[shown++] = {left, y, right - left, height};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (shown) SDL_UpdateWindowSurfaceRects(window, shownBands, shown);
    framesShown = 1;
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
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    SDL_Window* black = SDL_GetWindowFromID(e.window.windowID);
                    if (black) SDL_UpdateWindowSurface(black);
                }
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                result = PUMP_STOP;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                if (framesShown) SDL_UpdateWindowSurface(window);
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
