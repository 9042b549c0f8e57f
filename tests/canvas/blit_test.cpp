// BlitPixels: every mode against the reference rule over all byte values,
// every row length and alignment, and the clipping cases.
#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "tests/canvas/blend_reference.h"
#include "tests/support/test_canvas.h"

// Blits have no screen mode: it and every value outside 1..9 copy.
static int BlitRule(int mode) { return mode >= BLEND_COPY && mode <= BLEND_MAX ? mode : BLEND_COPY; }

// Per pass one source alpha a: source column j holds the bytes 3j, 3j + 1,
// 3j + 2 and a; destination row r holds r in all four bytes. The weighted
// modes run every a, so they see every (d, s, a) triple; the others a sample.
TEST(BlitSweep, EveryModeMatchesTheRuleOverAllBytes) {
    const int COLUMNS = 86, ROWS = 256, PITCH = COLUMNS + 3;
    MakeTestCanvas(96, ROWS, 0);
    std::vector<Argb> source(PITCH * ROWS + 4);
    static ReferenceTable table;
    for (int mode : ALL_MODES) {
        bool weighted = mode == BLEND_ALPHA || mode == BLEND_MUL;
        for (int a = 0; a < 256; a += weighted ? 1 : 51) {
            table.Build(BlitRule(mode), a);
            int x0 = a & 7;                            // destination start modulo 8 pixels
            Argb* src = source.data() + (a >> 3 & 3);  // source start modulo 4 pixels
            for (int r = 0; r < ROWS; r++) {
                for (int j = 0; j < COLUMNS; j++) {
                    src[r * PITCH + j] = (Argb)a << 24 | (Argb)(3 * j + 2) % 256 << 16 |
                                         (Argb)(3 * j + 1) % 256 << 8 | (Argb)(3 * j) % 256;
                    SetPixelAt(x0 + j, r, 0x01010101u * (Argb)r);
                }
            }
            BlitPixels({x0, 0, x0 + COLUMNS - 1, ROWS - 1}, src, mode, PITCH);
            for (int r = 0; r < ROWS; r++)
                for (int j = 0; j < COLUMNS; j++) {
                    Argb s = src[r * PITCH + j], expect = 0;
                    for (int k = 0; k < 4; k++) expect |= (Argb)table.value[r][s >> 8 * k & 255] << 8 * k;
                    Argb got = PixelAt(x0 + j, r);
                    if (got != expect)
                        FAIL() << "mode " << mode << " source " << std::hex << s << " d " << std::dec << r << " got "
                               << std::hex << got << " expected " << expect;
                }
        }
    }
    EXPECT_TRUE(GuardsIntact());
}

// Random pixels on both sides; every width 1..40 at every destination start
// modulo 8 and source start modulo 4, three rows with a pitch wider than the rows.
TEST(BlitSweep, EveryLengthAndAlignmentMatchesTheRule) {
    const int W = 56, H = 5, PITCH = 47;
    MakeTestCanvas(W, H, 0);
    TestRandom random;
    Argb before[H][W];
    std::vector<Argb> source(PITCH * 3 + 4);
    for (int mode : ALL_MODES)
        for (int width = 1; width <= 40; width++)
            for (int x0 = 0; x0 < 8; x0++) {
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) SetPixelAt(x, y, before[y][x] = random.Next());
                for (Argb& p : source) p = random.Next();
                const Argb* src = source.data() + (x0 + width) % 4;
                BlitPixels({x0, 1, x0 + width - 1, 3}, src, mode, PITCH);
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) {
                        bool inside = x >= x0 && x < x0 + width && y >= 1 && y <= 3;
                        Argb expect = inside ? ReferencePixel(BlitRule(mode), before[y][x],
                                                              src[(y - 1) * PITCH + x - x0])
                                             : before[y][x];
                        ASSERT_EQ(PixelAt(x, y), expect) << "mode " << mode << " width " << width << " x0 " << x0
                                                         << " at " << x << "," << y;
                    }
            }
    EXPECT_TRUE(GuardsIntact());
}

class BlitClip : public ::testing::Test {
  protected:
    static constexpr Argb BG = 0x80402010u;
    Argb source[10][10];
    void SetUp() override {
        MakeTestCanvas(32, 16, BG);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++) source[y][x] = 0xFF000000u | (Argb)y << 8 | (Argb)x;
    }
    void TearDown() override { EXPECT_TRUE(GuardsIntact()); }
    int CountNot(Argb value) {
        int n = 0;
        for (int y = 0; y <= canvas.viewMaxY; y++)
            for (int x = 0; x <= canvas.viewMaxX; x++) n += PixelAt(x, y) != value;
        return n;
    }
};

TEST_F(BlitClip, TopLeftClipKeepsTheSourceAligned) {
    BlitPixels({-3, -2, 6, 7}, &source[0][0], BLEND_COPY, -1);
    for (int y = 0; y <= canvas.viewMaxY; y++)
        for (int x = 0; x <= canvas.viewMaxX; x++) {
            bool inside = x <= 6 && y <= 7;
            ASSERT_EQ(PixelAt(x, y), inside ? source[y + 2][x + 3] : BG) << x << "," << y;
        }
}

TEST_F(BlitClip, BottomRightClipUnderANarrowerViewport) {
    SetViewport(4, 2, 11, 7);  // 8 × 6
    BlitPixels({3, 1, 12, 10}, &source[0][0], BLEND_COPY, 10);
    for (int y = 0; y <= canvas.viewMaxY; y++)
        for (int x = 0; x <= canvas.viewMaxX; x++) {
            bool inside = x >= 3 && y >= 1;
            ASSERT_EQ(PixelAt(x, y), inside ? source[y - 1][x - 3] : BG) << x << "," << y;
        }
    EXPECT_EQ(ChangedOutsideViewport(BG), 0);
}

TEST_F(BlitClip, ScreenModeCopiesTheSourceUnchanged) {
    BlitPixels({0, 0, 9, 9}, &source[0][0], BLEND_SCREEN, -1);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) ASSERT_EQ(PixelAt(x, y), source[y][x]);
}

TEST_F(BlitClip, TransparentSourcePixelsLeaveTheDestination) {
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) source[y][x] = (x + y) % 2 ? 0x00FFFFFFu : 0x80FFFFFFu;
    BlitPixels({0, 0, 9, 9}, &source[0][0], BLEND_ALPHA, -1);
    // a = 128 over 0x80402010: each colour byte (256·d + (255 − d)·128) / 256.
    Argb blended = 0x809F8F87u;  // the alpha byte: 128 blended with 128
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) ASSERT_EQ(PixelAt(x, y), (x + y) % 2 ? BG : blended) << x << "," << y;
}

TEST_F(BlitClip, NullSourceOrEmptyRectangleDrawsNothing) {
    SetViewport(5, 3, 20, 10);
    int mx = canvas.viewMaxX, my = canvas.viewMaxY;
    BlitPixels({0, 0, 3, 3}, nullptr, BLEND_COPY, -1);
    const ViewRect RECTS[] = {
        {5, 5, 4, 9},       {mx + 1, 0, mx + 5, 3},  {0, my + 1, 3, my + 4},
        {-10, -10, -1, -1}, {INT32_MAX - 3, 0, INT32_MAX, 3},
        {INT32_MIN, INT32_MIN, INT32_MIN + 3, INT32_MIN + 3},
        {INT32_MIN, 0, INT32_MIN + 9, 9},  // skipped columns alone overflow 32 bits
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
    };
    for (const ViewRect& r : RECTS)
        for (int mode : ALL_MODES) {
            BlitPixels(r, &source[0][0], mode, -1);
            BlitPixels(r, &source[0][0], mode, 10);
            ASSERT_EQ(CountNot(BG), 0) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    EXPECT_EQ(ChangedOutsideViewport(BG), 0);
}

// A source that claims to reach past every edge: only the viewport is written.
TEST_F(BlitClip, ExtremeCornersWriteOnlyTheViewport) {
    SetViewport(5, 3, 20, 10);  // 16 × 8
    std::vector<Argb> big(16 * 8, 0xFFFFFFFFu);
    BlitPixels({0, 0, INT32_MAX, INT32_MAX}, big.data(), BLEND_COPY, 16);
    EXPECT_EQ(CountNot(0xFFFFFFFFu), 0);
    EXPECT_EQ(ChangedOutsideViewport(BG), 0);
    // Pitch −1 there would be 2^31 pixels per row: no such source, nothing drawn.
    ClearViewport();
    BlitPixels({0, 0, INT32_MAX, INT32_MAX}, big.data(), BLEND_COPY, -1);
    EXPECT_EQ(CountNot(BG), 0);
}

TEST_F(BlitClip, NothingIsDrawnWithoutABackBuffer) {
    ReleaseBackBuffer();
    BlitPixels({0, 0, 9, 9}, &source[0][0], BLEND_COPY, -1);
    MakeTestCanvas(32, 16, BG);
}
