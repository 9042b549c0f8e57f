// The copy step of a decode: tint per byte, the source alpha kept, and the
// alpha-varies flag, against the rule written out per byte.
#include <gtest/gtest.h>
#include <vector>
#include "media/image.h"

static Argb TintRule(Argb p, Argb t) {
    if ((t & 0xFFFFFF) == 0xFFFFFF) return p;
    Argb out = 0;
    for (int k = 0; k < 32; k += 8) out |= ((p >> k & 255) * (t >> k & 255) >> 8) << k;
    return out | (p & 0xFF000000u);
}

TEST(CopyImagePixels, TintCases) {
    struct Case { Argb pixel, tint, expect; } cases[] = {
        {0xFF707070, 0xFFAAAAAA, 0xFF4A4A4A},  // opaque grey 112 under 170: 74, still opaque
        {0xFF707070, 0x00FFFFFF, 0xFF707070},  // low bits 0xFFFFFF: no tint, whatever its alpha
        {0x80FF8040, 0x7FFFFFFF, 0x80FF8040},
        {0x80FF8040, 0xFFFFFFFE, 0xFFFE7F3F},  // 255 takes one off; alpha 0x7F | 0x80
        {0x40FFFFFF, 0x00000000, 0x40000000},  // alpha 0 * 0 = 0, then the source alpha OR-ed in
        {0x12345678, 0x80808080, 0x1B1A2B3C},  // halves; alpha 0x09 | 0x12
    };
    for (const Case& c : cases) {
        Argb out = 0;
        CopyImagePixels(&out, &c.pixel, 1, c.tint);
        EXPECT_EQ(out, c.expect) << std::hex << c.pixel << " tint " << c.tint;
    }
}

TEST(CopyImagePixels, EveryByteValueAgainstTheRule) {
    std::vector<Argb> src(4096), dst(4096);
    uint32_t r = 12345;
    for (Argb& p : src) p = r = r * 1664525u + 1013904223u;
    for (Argb tint : {0xFFAAAAAAu, 0x00FFFFFFu, 0x80402010u, 0xFFFFFF00u, 0x01FF00FFu}) {
        CopyImagePixels(dst.data(), src.data(), (uint32_t)src.size(), tint);
        for (size_t i = 0; i < src.size(); i++)
            ASSERT_EQ(dst[i], TintRule(src[i], tint)) << std::hex << src[i] << " tint " << tint;
    }
}

TEST(CopyImagePixels, AlphaVariesWhenAnyAlphaDiffersFromTheFirst) {
    struct Case { std::vector<Argb> pixels; int varies; } cases[] = {
        {{0xFF000000, 0xFFFFFFFF, 0xFF123456}, 0},
        {{0x00000000, 0x00FFFFFF}, 0},
        {{0xFF000000, 0xFF000000, 0xFE000000}, 1},  // the last pixel only
        {{0x7F000000, 0xFF000000}, 1},
        {{0xFF000000}, 0},
    };
    for (const Case& c : cases)
        for (Argb tint : {0xFFFFFFFFu, 0x00AAAAAAu}) {  // a tint never hides the stored alpha
            std::vector<Argb> out(c.pixels.size());
            EXPECT_EQ(CopyImagePixels(out.data(), c.pixels.data(), (uint32_t)c.pixels.size(), tint), c.varies);
        }
    EXPECT_EQ(CopyImagePixels(nullptr, nullptr, 0, 0xFFFFFFFF), 0);
}
