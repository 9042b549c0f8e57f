// A heap back buffer laid out exactly like the program's DIB section (bottom-up,
// 16-byte aligned), framed by guard bytes that must stay untouched.
#pragma once
#include <stdint.h>
#include "base/platform.h"
#include "canvas/canvas.h"

const int GUARD_BYTES = 4096;
const uint8_t GUARD_VALUE = 0xA5;

// Sets the screen size and creates the canvas over a heap buffer whose pixels
// are all `fill`; the viewport is the whole canvas. Width must be a multiple of 8.
void MakeTestCanvas(int width, int height, Argb fill);
// Viewport-relative pixel, read through the row table.
Argb PixelAt(int x, int y);
void SetPixelAt(int x, int y, Argb value);
// Canvas pixel (not viewport-relative), read from the memory layout directly.
Argb CanvasPixel(int x, int y);
// True when every guard byte before and after the pixel memory is intact.
bool GuardsIntact();
// Number of canvas pixels that differ from `value` outside the current viewport.
int ChangedOutsideViewport(Argb value);
