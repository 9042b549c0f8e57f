// Anti-aliased discs centred on a pixel, drawn by an eight-way octant walk.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

// The seven routines of one mode, and the plain cross cut to the row clip.
// The plain forms need everything they touch inside the viewport and the row
// clip; the clipped forms take the disc's visibility code (bit 0: x0, 1: x1,
// 2: y0, 3: y1, 4: cx, 5: cy inside) or test each pixel.
typedef void (*DiscPixelRoutine)(int32_t cx, int32_t cy, Argb colour, uint32_t coverage);
typedef void (*DiscCrossRoutine)(int32_t cx, int32_t cy, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                                 Argb colour, uint32_t coverage);
typedef void (*DiscCornersRoutine)(int32_t x0, int32_t x1, int32_t y0, int32_t y1, Argb colour,
                                   uint32_t coverage);
// Arguments cx - o, cx + o, cx - i, cx + i, cy - o, cy + o, cy - i, cy + i.
typedef void (*DiscOctantStepRoutine)(int32_t xo0, int32_t xo1, int32_t xi0, int32_t xi1, int32_t yo0,
                                      int32_t yo1, int32_t yi0, int32_t yi1, Argb colour, uint32_t coverage,
                                      int32_t newRow);
typedef void (*DiscCrossClippedRoutine)(int32_t cx, int32_t cy, int32_t x0, int32_t x1, int32_t y0,
                                        int32_t y1, Argb colour, uint32_t coverage, uint32_t visibility);
typedef void (*DiscCornersClippedRoutine)(int32_t x0, int32_t x1, int32_t y0, int32_t y1, Argb colour,
                                          uint32_t coverage, uint32_t visibility);

// No set at start-up: the first DrawDisc installs one, whatever its mode.
struct DiscRoutines {
    int32_t installedMode = -1;
    DiscPixelRoutine discPixel = nullptr;
    DiscCrossRoutine discCross = nullptr;
    DiscCornersRoutine discCorners = nullptr;
    DiscOctantStepRoutine discOctantStep = nullptr;
    DiscCrossClippedRoutine discCrossClipped = nullptr;
    DiscCornersClippedRoutine discCornersClipped = nullptr;
    DiscOctantStepRoutine discOctantStepClipped = nullptr;
    // A disc inside the viewport that the row clip cuts: the plain cross's
    // writers, so that the clip changes no pixel of the rows it keeps.
    DiscCrossClippedRoutine discCrossRowClipped = nullptr;
};

// Draws with the set of the drawing thread (installed for `mode` first).
void DrawDisc(int32_t cx, int32_t cy, float r, Argb colour, int32_t mode);
// The same with a set of the caller's, for another thread.
void DrawDisc(DiscRoutines& set, int32_t cx, int32_t cy, float r, Argb colour, int32_t mode);
// Installs the set of `mode` in `set`, unless it holds that mode's already.
void SelectDiscRoutines(DiscRoutines& set, int32_t mode);
