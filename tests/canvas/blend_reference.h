// The blend rules written out again for the tests, straight from the table of
// modes and independent of the kernels' own scalar rules.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

// One byte: d destination, s source, a source alpha.
inline int ReferenceByte(int mode, int d, int s, int a) {
    switch (mode) {
        case BLEND_ALPHA: return (256 * d + (s - d) * a) / 256;  // never negative
        case BLEND_ADD: return d + s < 255 ? d + s : 255;
        case BLEND_SUB: return d - s > 0 ? d - s : 0;
        case BLEND_MUL: return d * s / 256;
        case BLEND_AVG: return (d + s + 1) / 2;
        case BLEND_AVG_SRC: { int t = (d + s + 1) / 2; return (t + s + 1) / 2; }
        case BLEND_AVG_DST: { int t = (d + s + 1) / 2; return (t + d + 1) / 2; }
        case BLEND_MAX: return d > s ? d : s;
        case BLEND_SCREEN: return 255 - (255 - d) * (255 - s) / 256;
        default: return s;  // BLEND_COPY and every value outside 1..10
    }
}

inline Argb ReferencePixel(int mode, Argb d, Argb s) {
    int a = (int)(s >> 24);
    Argb r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= (Argb)ReferenceByte(mode, (int)(d >> shift & 255), (int)(s >> shift & 255), a) << shift;
    return r;
}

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
