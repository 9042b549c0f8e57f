// The path builder: float outlines in viewport pixels (integers are pixel
// centres), filled anti-aliased under the even-odd rule.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

// Within +-PATH_EXACT_RANGE pixels of the viewport origin every vertex keeps its
// exact 24.8 place; a subpath reaching beyond is clipped to that square first.
const float PATH_EXACT_RANGE = 16000.0f;

void PathMoveTo(float x, float y);
void PathLineTo(float x, float y);
void PathFill(Argb colour, int mode);
void FlushSubpath();
// Program exit: the point array and the rasterizer's arrays are freed.
void FreePathBuffers();
