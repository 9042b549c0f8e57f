// The routines of each blend mode, one row per mode, chosen in one place:
// the rectangle kernels, the coverage writers and the disc routines.
#pragma once
#include <stdint.h>
#include "canvas/coverage.h"
#include "canvas/disc.h"
#include "canvas/rect_kernels.h"

struct BlendRoutines {
    FillKernel fill;      // FillRectangle
    ColumnKernel column;  // FillRectangle, one pixel wide
    BlitKernel blit;      // BlitPixels
    CoveragePixelWriter pixel;  // the coverage writers (the polygon fill)
    CoverageRunWriter run;
    CoverageSpanWriter span;
    const DiscRoutines* disc;  // DrawDisc
};

// The row of `mode`; every value outside BLEND_COPY..BLEND_SCREEN has the
// copy row.
const BlendRoutines& BlendRoutinesFor(int32_t mode);
