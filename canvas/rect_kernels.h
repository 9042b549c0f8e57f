// The three kernel families under FillRectangle and BlitPixels, one member per
// blend mode. Kernels do no clipping; the signed row step (in bytes) is added
// between rows, never after the last, so any row order works: the canvas's
// rowStride walks down the screen, its negation up through memory.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

// A colour into width × height pixels.
typedef void (*FillKernel)(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
// A colour into a one-pixel-wide column of height pixels.
typedef void (*ColumnKernel)(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
// A pixel array (rows srcPitch pixels apart) into width × height pixels.
typedef void (*BlitKernel)(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                           int32_t rowStep);

void FillKernelCopy(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelAlpha(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelAdd(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelSub(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelMul(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelAvg(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelAvgSrc(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelAvgDst(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelMax(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);
void FillKernelScreen(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep);

void ColumnKernelCopy(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelAlpha(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelAdd(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelSub(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelMul(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelAvg(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelAvgSrc(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelAvgDst(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelMax(uint8_t* first, Argb color, int32_t height, int32_t rowStep);
void ColumnKernelScreen(uint8_t* first, Argb color, int32_t height, int32_t rowStep);

void BlitKernelCopy(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep);
void BlitKernelAlpha(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep);
void BlitKernelAdd(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep);
void BlitKernelSub(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep);
void BlitKernelMul(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep);
void BlitKernelAvg(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep);
void BlitKernelAvgSrc(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                      int32_t rowStep);
void BlitKernelAvgDst(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                      int32_t rowStep);
void BlitKernelMax(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep);
