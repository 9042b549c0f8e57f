// The SDL window of the full-screen and window modes: opened at the display's
// size (the one under the pointer) or at the size asked for, black windows
// over the other displays in full screen, and the display's refresh rate.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

// The screen's default visual, named in a message.
struct ScreenVisual {
    int depth;
    int visualClass;
    unsigned long id;
};
static ScreenVisual screenVisual;

static const char* VisualClassName(int c) {
    static const char* const NAMES[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor",
                                        "DirectColor"};
    return c >= 0 && c <= 5 ? NAMES[c] : "unknown";
}

// A window surface SDL can write: true colour of depth 15, 16 or 24, or 32
// with 8-bit colours (X hands the others, 30-bit ones among them, to SDL as
// pixels it does not know).
static int SurfaceVisual(const XVisualInfo& v) {
    if (v.c_class != TrueColor) return 0;
    if (v.depth == 15 || v.depth == 16 || v.depth == 24) return 1;
    return v.depth == 32 && v.red_mask == 0xFF0000 && v.green_mask == 0xFF00 && v.blue_mask == 0xFF;
}

// SDL's window takes the screen's default visual. Where that is one SDL's
// surface cannot write but the server offers another true-colour visual that
// it can (a 30-bit screen offers 32-bit ones), the window gets that one
// (SDL_VIDEO_X11_VISUALID, unless set already). Done before SDL opens the display.
static void ChooseVisual() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;  // SDL_Init says so
    const int screen = DefaultScreen(d);
    Visual* v = DefaultVisual(d, screen);
    screenVisual = {DefaultDepth(d, screen), v->c_class, XVisualIDFromVisual(v)};
    XVisualInfo wanted = {};
    wanted.visualid = screenVisual.id;
    int n = 0;
    XVisualInfo* own = XGetVisualInfo(d, VisualIDMask, &wanted, &n);
    const int usable = own && n > 0 && SurfaceVisual(own[0]);
    if (own) XFree(own);
    if (!usable && !getenv("SDL_VIDEO_X11_VISUALID")) {
        wanted.screen = screen;
        XVisualInfo* all = XGetVisualInfo(d, VisualScreenMask, &wanted, &n);
        unsigned long best = 0;
        int bestDepth = 0;
        for (int i = 0; i < n; i++)
            if (SurfaceVisual(all[i]) && (bestDepth == 0 || (all[i].depth == 24 && bestDepth != 24)))
                best = all[i].visualid, bestDepth = all[i].depth;
        if (all) XFree(all);
        if (best) {
            char id[32];
            snprintf(id, sizeof id, "0x%lx", best);
            setenv("SDL_VIDEO_X11_VISUALID", id, 1);
        }
    }
    XCloseDisplay(d);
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
    if (!foreign) ChooseVisual();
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
    if (!SDL_GetWindowSurface(sdlWindow)) {
        snprintf(error, errorSize, "the screen's pixels (depth %d, a %s visual, 0x%lx) cannot be shown in a window (%s)",
                 screenVisual.depth, VisualClassName(screenVisual.visualClass), screenVisual.id, SDL_GetError());
        return 1;
    }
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
