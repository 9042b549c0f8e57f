// What the polygon fill writes, for the tests: the coverage curve at the values
// the tests meet, the copy and multiply writer rules, and
// the coverage of axis-aligned rectangles with integer or half-integer edges,
// whose pixels split into quarters that are wholly in or out.
#pragma once
#include <stdint.h>
#include <vector>
#include "canvas/color.h"
#include "tests/support/reference_rules.h"
#include "vector/path.h"

// The coverage curve at the quarter steps of a pixel.
inline int GammaOfQuarters(int q) {
    static const int WRITTEN[5] = {0, 39, 85, 154, 255};  // geometric 0, 64, 128, 192, 255
    return WRITTEN[q];
}

// The copy mode's edge pixel and run, and the multiply mode's, at coverage c.
inline Argb CopyPixelRule(Argb d, Argb s, uint32_t c) { return CoveragePixel(BLEND_COPY, PIXEL_WRITER, d, s, c); }
inline Argb CopyRunRule(Argb d, Argb s, uint32_t c) { return CoveragePixel(BLEND_COPY, RUN_WRITER, d, s, c); }
inline Argb MulRule(Argb d, Argb s, uint32_t c) { return CoveragePixel(BLEND_MUL, PIXEL_WRITER, d, s, c); }

struct Box {
    float left, top, right, bottom;
    int reversed;  // 1: outlined counter-clockwise on screen
};

inline void OutlineBox(const Box& b) {
    PathMoveTo(b.left, b.top);
    if (b.reversed) {
        PathLineTo(b.left, b.bottom);
        PathLineTo(b.right, b.bottom);
        PathLineTo(b.right, b.top);
    } else {
        PathLineTo(b.right, b.top);
        PathLineTo(b.right, b.bottom);
        PathLineTo(b.left, b.bottom);
    }
}

// Even-odd as the fill computes it: each quarter of pixel (i, j) weighs its
// winding number (a box outlined counter-clockwise counts -1), the signed sum
// of the quarters' areas is folded by 512 back into 0..256. This is the exact
// even-odd area wherever a pixel holds at most two winding levels.
inline int FoldedQuarters(const std::vector<Box>& boxes, int i, int j) {
    int winding = 0;
    for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++) {
            double x = i - 0.25 + 0.5 * dx, y = j - 0.25 + 0.5 * dy;
            for (const Box& b : boxes)
                if (x > b.left && x < b.right && y > b.top && y < b.bottom) winding += b.reversed ? -1 : 1;
        }
    int q = (winding < 0 ? -winding : winding) % 8;  // in quarters: 512 is 8
    return q > 4 ? 8 - q : q;
}

// The written coverage the fill must give every viewport pixel, -1 for none.
inline std::vector<int> ExpectedBoxCoverage(const std::vector<Box>& boxes, int width, int height) {
    std::vector<int> map((size_t)width * height, -1);
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++) {
            int q = FoldedQuarters(boxes, i, j);
            if (q) map[(size_t)j * width + i] = GammaOfQuarters(q);
        }
    return map;
}
