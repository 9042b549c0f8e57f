// Helpers of the blend sweeps over the reference rules: a lookup table per
// alpha, pseudo-random pixels and the mode values worth sweeping.
#pragma once
#include <stdint.h>
#include "canvas/color.h"
#include "tests/support/reference_rules.h"

// A table of one byte per (d, s) for one alpha: the sweeps look results up here.
struct ReferenceTable {
    uint8_t value[256][256];
    void Build(int mode, int a) {
        for (int d = 0; d < 256; d++)
            for (int s = 0; s < 256; s++) value[d][s] = (uint8_t)ReferenceByte(mode, d, s, a);
    }
};

// Deterministic pseudo-random pixels.
struct TestRandom {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state ^ state >> 16;
    }
};

// Every mode value a caller can pass that reaches a distinct path, plus two out of range.
const int ALL_MODES[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -7};
