// Anti-aliased discs centred on a pixel, drawn by an eight-way octant walk.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

void DrawDisc(int32_t cx, int32_t cy, float r, Argb colour, int32_t mode);
void SelectDiscRoutines(int32_t mode);
int32_t DiscCornerCoverage(float r2);
