// The pixel scale's rules: its default from the DPI, the window columns a
// band of canvas columns covers, and the enlargement of a row, against
// window column x showing canvas pixel x / scale and nothing written
// outside the columns asked for.
#include "linux/scale.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(PixelScale, FromTheDpi) {
    const struct { float dpi; int scale; } cases[] = {
        {0.0f, 1},    {-96.0f, 1},  {72.0f, 1},   {96.0f, 1},   {100.0f, 1},  {120.0f, 1},
        {144.0f, 1},  {145.0f, 2},  {192.0f, 2},  {240.0f, 2},  {241.0f, 3},  {288.0f, 3},
        {384.0f, 4},  {1000.0f, 4}, {1e9f, 1},    {__builtin_nanf(""), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaleForDpi(c.dpi), c.scale) << c.dpi;
}

TEST(PixelScale, ToyScreenCoversTheWindow) {
    const struct { int side, scale, toy; } cases[] = {
        {3840, 2, 1920}, {3841, 2, 1921}, {1, 2, 1}, {1080, 3, 360}, {1081, 3, 361}, {640, 1, 640}};
    for (const auto& c : cases) EXPECT_EQ(ScaledSide(c.side, c.scale), c.toy) << c.side << " / " << c.scale;
}

TEST(PixelScale, PointerInBlocks) {
    const struct { int window, scale, toy; } cases[] = {
        {0, 2, 0}, {1, 2, 0}, {2, 2, 1}, {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {5, 3, 1}, {-4, 3, -2}, {7, 1, 7},
        {-7, 1, -7}};
    for (const auto& c : cases) EXPECT_EQ(ToyCoordinate(c.window, c.scale), c.toy) << c.window << " / " << c.scale;
}

TEST(PixelScale, WindowColumnsOfABand) {
    // (canvas x, width, offset, scale, window width) -> window left, right; right <= left: none.
    const struct { int x, width, offset, scale, window, left, right; } cases[] = {
        {0, 1920, 0, 2, 3840, 0, 3840},
        {5, 10, 0, 2, 3840, 10, 30},
        {0, 1928, 4, 2, 3842, 0, 3842},  // the canvas wider than the toy's screen: cut at both edges
        {3, 4, 4, 3, 100, 0, 9},         // starts one column left of the window
        {40, 8, 4, 3, 100, 100, 100},    // wholly right of it
        {10, 5, 2, 1, 1366, 8, 13},
    };
    for (const auto& c : cases) {
        int left = -1, right = -1;
        int shows = WindowColumns(c.x, c.width, c.offset, c.scale, c.window, &left, &right);
        EXPECT_EQ(shows, c.left < c.right) << c.x << "+" << c.width;
        if (shows) {
            EXPECT_EQ(left, c.left) << c.x << "+" << c.width;
            EXPECT_EQ(right, c.right) << c.x << "+" << c.width;
        }
    }
}

TEST(PixelScale, RowsEnlargedByReplication) {
    std::vector<uint32_t> src(600);
    for (size_t i = 0; i < src.size(); i++) src[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
    const uint32_t GUARD = 0x5A5A5A5Au;
    for (int scale = 1; scale <= MAX_SCALE; scale++) {
        const int width = (int)src.size() * scale;
        for (int left : {0, 1, 2, 3, 7, 9, 31}) {
            for (int right : {left, left + 1, left + 7, left + 8, left + 9, width - 5, width}) {
                if (right > width || right < left) continue;
                std::vector<uint32_t> dst((size_t)width + 16, GUARD);
                ScaleRow(dst.data() + 8, src.data(), left, right, scale);
                for (int x = -8; x < width + 8; x++) {
                    uint32_t want = x >= left && x < right ? src[(size_t)(x / scale)] : GUARD;
                    ASSERT_EQ(dst[(size_t)(x + 8)], want)
                        << "scale " << scale << ", columns " << left << " to " << right << ", at " << x;
                }
            }
        }
    }
}

}  // namespace
