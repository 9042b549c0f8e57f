// The SDL window of the full-screen and window modes: opened at the display's
// size (the one under the pointer) or at the size asked for, black windows
// over the other displays in full screen, and the display's refresh rate.
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "base/settings.h"
#include "base/utf8.h"
#include "linux/front_end.h"
#include "linux/options.h"

SDL_Window* sdlWindow;
int framesShown;  // a frame is in the window surface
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
        // SDL says only "x11 not available"; the display's name says more.
        const char* name = getenv("DISPLAY");
        if (!name || !*name)
            snprintf(error, errorSize, "cannot open a display: DISPLAY is not set");
        else
            snprintf(error, errorSize, "cannot open the display \"%s\"", name);
        return 1;
    }
    if (foreign) return 0;  // SDL only for the display's refresh rate
    char title[256];
    Utf8FromWide(shellSettings.title, title, sizeof title);
    if (options.mode == RUN_FULL_SCREEN) {
        int d = CurrentDisplay();
        SDL_Rect r;
        if (SDL_GetDisplayBounds(d, &r) != 0) {
            snprintf(error, errorSize, "cannot read the display's size (%s)", SDL_GetError());
            return 1;
        }
        sdlWindow = SDL_CreateWindow(title, r.x, r.y, r.w, r.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
        fullScreen = 1;
    } else {
        sdlWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    }
    if (!sdlWindow) {
        snprintf(error, errorSize, "cannot open a window (%s)", SDL_GetError());
        return 1;
    }
    SetWindowIcon(sdlWindow);
    SDL_ShowWindow(sdlWindow);
    SDL_GetWindowSize(sdlWindow, &frontEnd.width, &frontEnd.height);
    if (fullScreen) CoverOtherDisplays(SDL_GetWindowDisplayIndex(sdlWindow));
    return 0;
}

void SdlClose() {
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    for (int i = 0; i < blackWindowCount; i++) SDL_DestroyWindow(blackWindows[i]);
    sdlWindow = nullptr, blackWindowCount = 0, framesShown = 0;
    SDL_Quit();
}

void SdlRaise() {
    if (sdlWindow) SDL_RaiseWindow(sdlWindow);
}

int SdlRefreshRate() {
    SDL_DisplayMode mode;
    int d = sdlWindow ? SDL_GetWindowDisplayIndex(sdlWindow) : 0;
    if (d < 0 || SDL_GetCurrentDisplayMode(d, &mode) != 0) return 0;
    return mode.refresh_rate;
}
