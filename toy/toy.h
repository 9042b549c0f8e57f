// The wave toy: its state, colour schemes, controls, rendering, and the
// intro, help panel and preview painter it registers with the shell.
#pragma once
#include <stdint.h>
#include "base/shared_word.h"
#include "canvas/color.h"

class BitmapFont;

const float HEIGHT_SCALE = 7.0f;  // pixels per unit of a mass's height
const int BAND_DEPTH = 210;       // rest line to the bottom edge of a band; bottom row of the top band

struct ColorScheme {
    Argb first;  // top of the gradient
    Argb last;   // bottom
};
extern const ColorScheme COLOR_SCHEMES[3];

// The toy's state; brushActive is written by the mouse hooks on the event thread.
struct ToyState {
    SharedWord brushActive = 0;
    int32_t brushRadius = 17;
    int32_t colorScheme = 0;
    int32_t helpVisible = 0;
    int32_t exitRequested = 0;
    BitmapFont* helpFont = nullptr;
};

extern ToyState toyState;

extern const char HELP_TEXT[];

// The main routine for a thread that may block: ToyStart, frames until Esc, ToyEnd.
void ToyMain();
// Start-up for a front end that cannot block, in two halves: ToyShowIntro
// presents the intro and arms its timer (exitRequested is set when nothing can
// run); once IntroShowing() is 0, ToyBeginPlay loads the font and the field.
void ToyShowIntro();
void ToyBeginPlay();
// Both halves, waiting out the intro between them.
void ToyStart();
// After ToyEnd and a new screen size: the toy again at that size, at once,
// with the settings it had (scheme, dots, brush size and force, help).
void ToyRestart();
// One frame without its presentation: controls, brush, field, then the
// picture (RenderToyFrame), which sets canvasUnchanged when it stands as it was.
void ToyFrame();
// Frees the font and the back buffer.
void ToyEnd();
void ToyControls(int force);
void BuildRowColors(Argb first, Argb last);
// Moves the field's rows and draws the strings (no multiply pass).
void DrawWaveField();
// The multiply pass of a frame, over the pixels whose darkened value can still
// show once the rows moved this frame are drawn.
void DarkenWhatShows();
// Moves the rows and draws the frame's picture (multiply where it shows,
// strings, help), or, when it is certain to equal the last one byte for byte,
// leaves the canvas as it is and returns 0.
int RenderToyFrame();
// The record by which RenderToyFrame knows a picture at rest, sized from the
// field; without it (not allocated, or no memory) every frame is drawn.
void AllocateRestRecord();
void FreeRestRecord();
void DrawHelpPanel();
void PaintIntro();
void OnLeftButtonDown();
void OnLeftButtonUp();

// The framework's start-up steps before the application registers (every
// front end, first thing).
void StartFramework();
// Registers the toy with the shell (title, size, routine, help, intro).
void RegisterToy();
