// Colours and blend modes shared by all drawing.
#pragma once
#include <stdint.h>

typedef uint32_t Argb;  // 0xAARRGGBB; in memory blue, green, red, alpha

enum BlendMode : int32_t {
    BLEND_COPY = 1,
    BLEND_ALPHA = 2,
    BLEND_ADD = 3,
    BLEND_SUB = 4,
    BLEND_MUL = 5,
    BLEND_AVG = 6,
    BLEND_AVG_SRC = 7,
    BLEND_AVG_DST = 8,
    BLEND_MAX = 9,
    BLEND_SCREEN = 10,
};

inline Argb MakeRgb(int r, int g, int b) {
    r = r < 0 ? 0 : r > 255 ? 255 : r;
    g = g < 0 ? 0 : g > 255 ? 255 : g;
    b = b < 0 ? 0 : b > 255 ? 255 : b;
    return 0xFF000000u | (Argb)r << 16 | (Argb)g << 8 | (Argb)b;
}
