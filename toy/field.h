// The wave field: a stack of strings of point masses, one every 8 pixels,
// pulled back to rest by springs, coupled along and across the strings, damped
// every frame, pushed up by the brushes of the mouse and the fingers. The grid
// wraps around both ways.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

const int COLUMN_SPACING = 8;  // pixels between two masses of a string
const int ROW_SPACING = 32;    // pixels between the rest lines of two strings

struct WaveField {
    int32_t columns = 0;          // masses per string: viewWidth / 8 + 1
    int32_t rows = 0;             // strings: viewHeight / 32 - 1, never below 0
    int32_t topRowY = 0;          // viewport y of row 0's rest line
    int32_t showDots = 1;
    float restLevel = 0.0f;
    float maxBrushVelocity = 3.75f;
    float springConstant = 0.025f;
    float couplingConstant = 0.025f;
    float reach = 11.0f;          // neighbours along a string; across: reach * 0.25
    float brushForce = 0.75f;
    float damping = 0.97f;
    float* heights = nullptr;     // rows * columns, row-major; positive is up
    float* velocities = nullptr;  // same shape, height units per frame
    Argb* rowColors = nullptr;    // rows + 1 fill colours
    // StepField's memory: the velocities as its last step began (after the
    // brush; the second half of the velocities' block), the constants that
    // step ran with, and whether it left the field bit for bit as it was.
    float* stepStart = nullptr;
    float stepConstants[5] = {};
    int32_t stepAtRest = 0;
    int32_t stepSkipped = 0;      // this frame's step was skipped: the masses are the last frame's
    int32_t stepAlone = 0;        // set while the picture stands: the step stays on the calling thread
};

extern WaveField waveField;

// Sizes and fills the field from the viewport; on allocation failure the
// shell's "Out of memory" path runs and the field is left without masses.
void AllocateWaveField();
// Pushes the masses under the brush; the field steps again from here on.
void ApplyBrush(int x, int y, int radius);
// Several brushes in one frame (the mouse's, a finger's each), up to ten,
// each pushing as ApplyBrush does, one after the other in the order given:
// where two overlap the later adds to what the earlier left, and the cap on a
// velocity makes the order count, so every front end gives them in the same.
const int MAX_BRUSHES = 10;
struct BrushPoint {
    int32_t x, y;
};
void ApplyBrushes(const BrushPoint* points, int count, int radius);
// The field's step of a frame, after the brush: both coupling passes, then
// every row integrated. Once a step leaves the heights and velocities bit for
// bit as they were, the steps after it are skipped (stepSkipped) until
// ApplyBrush, a new field or other constants: each would do the same again.
// Whoever writes the masses otherwise clears stepAtRest.
void StepField();
// From this many masses on StepField splits its work over the helper threads
// that run (base/workers.h), the same bits in the same places (tests lower
// it: toy/field_internal.h). Not with stepAlone: while the picture stands the
// step has time, and waking the helpers twice a frame would cost more than
// they save.
const int32_t SPLIT_STEP_MASSES = 30000;
void FreeWaveField();
