// Rectangle fills and pixel blits, clipped to the viewport.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

struct ViewRect {
    int32_t left, top, right, bottom;  // viewport-relative, right and bottom inclusive
};

void FillRectangle(ViewRect rect, Argb color, int32_t mode);
// srcPitch in pixels, or -1 for the rectangle's own width.
void BlitPixels(ViewRect rect, const Argb* src, int32_t mode, int32_t srcPitch);

// The BLEND_COPY fill kernel, also used by ClearViewport.
void FillKernelCopy(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
