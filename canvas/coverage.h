// How a colour combines into the canvas at a coverage 0..255, per blend mode:
// one pixel writer and one run writer per mode, and the six full-strength run
// kernels that the disc routines share.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

typedef void (*CoveragePixelWriter)(Argb* pixel, Argb colour, uint32_t coverage);
typedef void (*CoverageRunWriter)(Argb* first, Argb colour, int32_t count, uint32_t coverage);
typedef void (*RunKernel)(Argb* first, Argb colour, int32_t count);
// `count` consecutive pixels, pixel k combined at coverage[k] by the pixel
// writer's rule: bit for bit what `count` calls of the pixel writer leave.
typedef void (*CoverageSpanWriter)(Argb* first, Argb colour, int32_t count, const uint8_t* coverage);

// Full-strength run kernels, count >= 1.
void RunKernelCopy(Argb* first, Argb colour, int32_t count);
void RunKernelAlpha(Argb* first, Argb colour, int32_t count);
void RunKernelAdd(Argb* first, Argb colour, int32_t count);
void RunKernelSub(Argb* first, Argb colour, int32_t count);
void RunKernelMul(Argb* first, Argb colour, int32_t count);
void RunKernelScreen(Argb* first, Argb colour, int32_t count);

// The run and span writers of each mode with a rule of its own.
void RunWriterCopy(Argb* first, Argb colour, int32_t count, uint32_t coverage);
void RunWriterAlpha(Argb* first, Argb colour, int32_t count, uint32_t coverage);
void RunWriterAdd(Argb* first, Argb colour, int32_t count, uint32_t coverage);
void RunWriterSub(Argb* first, Argb colour, int32_t count, uint32_t coverage);
void RunWriterMul(Argb* first, Argb colour, int32_t count, uint32_t coverage);
void RunWriterScreen(Argb* first, Argb colour, int32_t count, uint32_t coverage);
void SpanWriterCopy(Argb* first, Argb colour, int32_t count, const uint8_t* coverage);
void SpanWriterAlpha(Argb* first, Argb colour, int32_t count, const uint8_t* coverage);
void SpanWriterAdd(Argb* first, Argb colour, int32_t count, const uint8_t* coverage);
void SpanWriterSub(Argb* first, Argb colour, int32_t count, const uint8_t* coverage);
void SpanWriterMul(Argb* first, Argb colour, int32_t count, const uint8_t* coverage);
void SpanWriterScreen(Argb* first, Argb colour, int32_t count, const uint8_t* coverage);

// The pixel writers; the disc routines combine their edge pixels with them.
void PixelWriterCopy(Argb* pixel, Argb colour, uint32_t coverage);
void PixelWriterAlpha(Argb* pixel, Argb colour, uint32_t coverage);
// BLEND_ALPHA with the colour's alpha scaled by coverage / 255 (as the alpha
// run writer does) instead of / 256.
void PixelWriterAlpha255(Argb* pixel, Argb colour, uint32_t coverage);
void PixelWriterAdd(Argb* pixel, Argb colour, uint32_t coverage);
void PixelWriterSub(Argb* pixel, Argb colour, uint32_t coverage);
void PixelWriterMul(Argb* pixel, Argb colour, uint32_t coverage);
void PixelWriterScreen(Argb* pixel, Argb colour, uint32_t coverage);

// The writers of the selected mode; BLEND_COPY's at start-up.
struct CoverageWriters {
    int32_t selectedMode = BLEND_COPY;
    CoveragePixelWriter pixelWriter = PixelWriterCopy;
    CoverageRunWriter runWriter = RunWriterCopy;
    CoverageSpanWriter spanWriter = SpanWriterCopy;
};

extern CoverageWriters coverageWriters;

void SelectCoverageWriters(int mode);
// Installs the writers of `mode` in `writers` (another thread's set).
void SelectCoverageWriters(CoverageWriters& writers, int mode);
// Start-up: the writers of BLEND_COPY installed, selectedMode 1.
void ResetCoverageWriters();
