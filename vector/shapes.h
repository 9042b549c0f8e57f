// Shapes built on the polygon fill and the discs.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

void FillRoundedRect(float left, float top, float right, float bottom, float radius, Argb colour, int mode);
void DrawDotMatrix(int32_t x, int32_t y, int32_t mode, int32_t width, int32_t height, const Argb* pixels,
                   int32_t dotSize, int32_t dotGap, int32_t rowShift);
