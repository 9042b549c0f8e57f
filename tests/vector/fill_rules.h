// Test-only scalar statements of what the polygon fill writes: the coverage
// curve at the values the tests meet, the copy and multiply writer rules, and
// the coverage of axis-aligned rectangles with integer or half-integer edges,
// whose pixels split into quarters that are wholly in or out.
#pragma once
#include <stdint.h>
#include <vector>
#include "canvas/color.h"
#include "vector/path.h"

// The coverage curve at the quarter steps of a pixel.
inline int GammaOfQuarters(int q) {
    static const int WRITTEN[5] = {0, 39, 85, 154, 255};  // geometric 0, 64, 128, 192, 255
    return WRITTEN[q];
}

inline uint32_t ByteOf(Argb v, int i) { return v >> (8 * i) & 255; }

inline Argb CopyPixelRule(Argb d, Argb s, uint32_t c) {
    Argb out = 0;
    for (int i = 0; i < 4; i++) out |= ((ByteOf(d, i) * (256 - c) + ByteOf(s, i) * c) >> 8) << (8 * i);
    return out;
}

// The copy run writer: the colour exactly at 255, else alpha blending with the
// colour's alpha byte replaced by the coverage.
inline Argb CopyRunRule(Argb d, Argb s, uint32_t c) {
    if (c == 255) return s;
    Argb out = CopyPixelRule(d, s, c) & 0x00FFFFFFu;
    return out | ((ByteOf(d, 3) * (256 - c) + c * c) >> 8) << 24;
}

inline Argb MulRule(Argb d, Argb s, uint32_t c) {
    Argb out = 0;
    for (int i = 0; i < 4; i++) {
        uint32_t t = i == 3 ? ByteOf(s, 3) * c >> 8 : (255 * (256 - c) + ByteOf(s, i) * c) >> 8;
        out |= (ByteOf(d, i) * t >> 8) << (8 * i);
    }
    return out;
}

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
