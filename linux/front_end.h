// What the files of the Linux front end share: the window the toy draws
// into, either an SDL window of its own (full screen or an ordinary window)
// or an X window of another program (XScreenSaver's, or one named on the
// command line), drawn with Xlib because SDL cannot follow such a window's
// resizes or survive its destruction.
#pragma once
#include <signal.h>
#include <stdint.h>
#include <stddef.h>

struct RunOptions;
struct SDL_Window;

enum PumpResult { PUMP_GO_ON, PUMP_STOP, PUMP_RESIZE };

struct FrontEnd {
    int foreign;       // an X window of another program
    int width;         // the window's size; the toy's screen at scale 1
    int height;
    int offsetX;       // canvas column at the window's left edge (see CanvasOffset)
    int scale;         // window pixels per pixel of the toy, each way (linux/scale.h)
    uint32_t shrink;   // an intro larger than the window: its reduction (IntroShrinkStep); else 0
    volatile sig_atomic_t stopRequested;  // SIGTERM, SIGINT, SIGHUP
};

extern FrontEnd frontEnd;

// The Windows program centres its window, a multiple of 8 wide, on the
// screen: x = screen / 2 - window / 2, so a screen of 1366 shows the canvas
// from its column 1. The same columns show here.
inline int CanvasOffset(int canvasWidth, int windowWidth) { return canvasWidth / 2 - windowWidth / 2; }

// Cuts a band of rows to the window's rows 0 .. limit - 1; 0 when none is left.
inline int ClipBand(int& y, int& height, int limit) {
    if (y < 0) height += y, y = 0;
    if (y + height > limit) height = limit - y;
    return height > 0;
}

// The SDL window of the full-screen and window modes (none in the hack
// modes), and whether a frame is in its surface to show again on exposure.
extern SDL_Window* sdlWindow;
extern int framesShown;

// Each Open returns 0, or the exit code (1 no display, 2 bad input) after
// writing a message into error.
int SdlOpen(const RunOptions& options, char* error, size_t errorSize);
void SdlClose();
int SdlPrepareSurface();
// Both Present calls copy `count` bands of rows (a first row and a number of
// rows each, canvas coordinates, top-down), from column x, `width` wide, of
// the bottom-up canvas to the window, shifted by the canvas offset, clipped to
// the window, and show them at once.
// The widest window row the program shows (the rest of a wider window stays as it is).
const int MAX_SHOWN_WIDTH = 32768;
// Window rows y .. y + height - 1 of the image at `window` (rows `pitch` bytes
// apart): columns [left, right) of the back buffer's rows they show, each pixel
// `scale` wide and high, in the window's format `to` (the back buffer's bytes
// as they are when `same`, else converted from `from`).
void ShowBand(uint8_t* window, int pitch, int y, int height, const uint8_t* pixels, int left, int right, int scale,
              int same, uint32_t from, uint32_t to);
void SdlPresent(const uint8_t* pixels, int x, int width, const int32_t* rows, int count);
PumpResult SdlPump();
void SdlRaise();
int SdlRefreshRate();

int X11Open(unsigned long window, char* error, size_t errorSize);
void X11Close();
int X11CreateImage(int width, int height);
void X11Present(const uint8_t* pixels, int x, int width, const int32_t* rows, int count);
PumpResult X11Pump();

// Gives an SDL window the program's icon.
void SetWindowIcon(SDL_Window* window);

// The Windows virtual-key code of an SDL scancode; 0 for keys the toy's
// record does not know.
int VirtualKey(int scancode);

// --fps (media/frame_rate.h): the box alone presented anew, once a second,
// for a frame the toy did not present.
void ShowFrameRate();

// The timers armed through the seam, ticked from the pumps.
void TickDueTimers();
