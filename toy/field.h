// The wave field: a stack of strings of point masses, one every 8 pixels,
// pulled back to rest by springs, coupled along and across the strings, damped
// every frame, pushed up by the mouse brush. The grid wraps around both ways.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

const int COLUMN_SPACING = 8;  // pixels between two masses of a string
const int ROW_SPACING = 32;    // pixels between the rest lines of two strings

struct WaveField {
    int32_t columns;         // masses per string: viewWidth / 8 + 1
    int32_t rows;            // strings: viewHeight / 32 - 1, never below 0
    int32_t topRowY;         // viewport y of row 0's rest line
    int32_t showDots;
    float restLevel;
    float maxBrushVelocity;
    float springConstant;
    float couplingConstant;
    float reach;             // neighbours along a string; across: reach * 0.25
    float brushForce;
    float damping;
    float* heights;          // rows * columns, row-major; positive is up
    float* velocities;       // same shape, height units per frame
    Argb* rowColors;         // rows + 1 fill colours
};

extern WaveField waveField;

// Sizes and fills the field from the viewport; on allocation failure the
// shell's "Out of memory" path runs and the field is left without masses.
void AllocateWaveField();
void ApplyBrush(int x, int y, int radius);
void StepWaveField();
void IntegrateRow(int row);
void FreeWaveField();
