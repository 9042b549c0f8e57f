// The wave toy: its state, colour schemes, controls, rendering, and the
// intro, help panel and preview painter it registers with the shell.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

class BitmapFont;

const float HEIGHT_SCALE = 7.0f;  // pixels per unit of a mass's height
const int BAND_DEPTH = 210;       // rest line to the bottom edge of a band; bottom row of the top band

struct ColorScheme {
    Argb first;  // top of the gradient
    Argb last;   // bottom
};
extern const ColorScheme COLOR_SCHEMES[3];

// Toy state; brushActive is written by the mouse hooks on the main thread.
extern volatile int32_t brushActive;
extern int32_t brushRadius;
extern int32_t colorScheme;
extern int32_t helpVisible;
extern int32_t exitRequested;
extern BitmapFont* helpFont;

extern const char HELP_TEXT[];

void ToyMain();
void ToyStart();
// One frame without its presentation: multiply, controls, brush, field, bands, help.
void ToyFrame();
void ToyControls(int force);
void BuildRowColors(Argb first, Argb last);
void DrawWaveField();
void DrawHelpPanel();
void PaintIntro();
void OnLeftButtonDown();
void OnLeftButtonUp();

// Windows side (program only; the tests supply their own).
void RaiseMainWindow();
void PaintPreview();
void RegisterToy();
