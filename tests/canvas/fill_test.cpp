// FillRectangle: every mode against the reference rule over all byte values,
// every row length and alignment, and the clipping cases.
#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "tests/canvas/blend_reference.h"
#include "tests/support/test_canvas.h"

// True for the modes whose result depends on the source alpha as a weight. The sweep runs these
// once for each of the 256 alphas. The other modes treat alpha as one more source byte, so their
// colours vary it along with the rest.
static bool IsWeighted(int mode) { return mode == BLEND_ALPHA || mode == BLEND_MUL || mode == BLEND_SCREEN; }

// Row 0, x = 1..259, holds d = (x − 1) mod 256 in all four bytes and goes
// through the fill kernel; column 0, y = 1..256, holds d = y − 1 and goes
// through the column kernel. The colours give every source byte in some
// channel; the weighted modes see every alpha with every (d, s) pair.
TEST(FillSweep, EveryModeMatchesTheRuleOverAllBytes) {
    // x = 1..259 gives d = 0..255 and then 0, 1, 2 again. The canvas is 264 by 257, so the row
    // ends inside it and the column's last pixel, y = 256, is on the bottom row.
    const int ROW = 259;
    MakeTestCanvas(264, 257, 0);
    // Static because it is indexed by 256 values of d and 256 of s, at least 65,536 entries, which
    // is a lot for the stack.
    static ReferenceTable table;
    for (int mode : ALL_MODES) {
        std::vector<Argb> colours;
        std::vector<int> alphas;
        // The single 0x5A only makes the loop below run once. The table built from it is replaced
        // at each colour by one built from that colour's own top byte.
        if (IsWeighted(mode))
            for (int a = 0; a < 256; a++) alphas.push_back(a);
        else
            alphas = {0x5A};
        for (int a : alphas) {
            table.Build(mode, a);
            // Weighted: 86 colours of three consecutive bytes under the fixed alpha, 0..257 taken
            // modulo 256, so the last one (j = 85) holds 255, 0, 1. Otherwise: 64 colours of four
            // consecutive bytes, from 0x03020100 to 0xFFFEFDFC, each byte value once and with no
            // carry between channels.
            colours.clear();
            if (IsWeighted(mode))
                for (int j = 0; j < 86; j++)
                    colours.push_back((Argb)a << 24 | (Argb)(3 * j + 2) % 256 << 16 | (Argb)(3 * j + 1) % 256 << 8 |
                                      (Argb)(3 * j) % 256);
            else
                for (int j = 0; j < 64; j++) colours.push_back(0x03020100u + 0x04040404u * (Argb)j);
            for (Argb c : colours) {
                if (!IsWeighted(mode)) table.Build(mode, (int)(c >> 24));
                // Both strips are repainted for each colour because the fills overwrite them and
                // blending reads what is there. They start at 1, so they share no pixel and
                // neither fill disturbs the other.
                for (int x = 1; x <= ROW; x++) SetPixelAt(x, 0, 0x01010101u * (Argb)((x - 1) & 255));
                for (int y = 1; y <= 256; y++) SetPixelAt(0, y, 0x01010101u * (Argb)(y - 1));
                FillRectangle({1, 0, ROW, 0}, c, mode);
                FillRectangle({0, 1, 0, 256}, c, mode);
                // One index walks both strips: i = 0..258 is the row, i = 259..514 the column. For
                // example i = 257 is pixel (258, 0) with d = 1, and i = 260 is pixel (0, 2), also
                // with d = 1.
                for (int i = 0; i < ROW + 256; i++) {
                    int d = i < ROW ? i & 255 : i - ROW;
                    Argb got = i < ROW ? PixelAt(i + 1, 0) : PixelAt(0, d + 1);
                    Argb expect = 0;
                    // All four bytes of the old pixel are d, so one table row serves each channel.
                    // With c = 0x03020100 and k = 2 the source byte is 2, and value[d][2] goes to
                    // bits 16..23.
                    for (int k = 0; k < 4; k++) expect |= (Argb)table.value[d][c >> 8 * k & 255] << 8 * k;
                    if (got != expect)
                        FAIL() << (i < ROW ? "row" : "column") << " mode " << mode << " colour " << std::hex << c
                               << " d " << std::dec << d << " got " << std::hex << got << " expected " << expect;
                }
            }
        }
    }
    EXPECT_TRUE(GuardsIntact());
}

// Random pixels and colours; rectangles of every width 1..40 at every start
// modulo 8 pixels, three rows high; everything outside stays as it was.
TEST(FillSweep, EveryLengthAndAlignmentMatchesTheRule) {
    // The widest rectangle at the last start ends at x = 7 + 39 = 46, so at least nine columns to
    // its right, and rows 0 and 4, must keep their noise.
    const int W = 56, H = 5;
    MakeTestCanvas(W, H, 0);
    TestRandom random;
    Argb before[H][W];
    for (int mode : ALL_MODES)
        for (int width = 1; width <= 40; width++)
            for (int x0 = 0; x0 < 8; x0++) {
                // The same random value goes to the canvas and to before, which keeps the old
                // pixels once the fill has overwritten them.
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) SetPixelAt(x, y, before[y][x] = random.Next());
                Argb c = random.Next();
                // Right and bottom are inclusive, hence width - 1, and 1 to 3 is three rows.
                FillRectangle({x0, 1, x0 + width - 1, 3}, c, mode);
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) {
                        bool inside = x >= x0 && x < x0 + width && y >= 1 && y <= 3;
                        Argb expect = inside ? ReferencePixel(mode, before[y][x], c) : before[y][x];
                        ASSERT_EQ(PixelAt(x, y), expect) << "mode " << mode << " width " << width << " x0 " << x0
                                                         << " at " << x << "," << y;
                    }
            }
    EXPECT_TRUE(GuardsIntact());
}

class FillClip : public ::testing::Test {
  protected:
    static constexpr Argb BG = 0x80402010u;
    // ClearViewport paints canvas.backgroundColor, so the tests that call it rely on this canvas
    // having BG as its background.
    void SetUp() override { MakeTestCanvas(32, 16, BG); }
    void TearDown() override { EXPECT_TRUE(GuardsIntact()); }
    // Looks only inside the viewport, in viewport coordinates. Zero means that the whole viewport
    // holds value; stray pixels around it are left to ChangedOutsideViewport.
    int CountNot(Argb value) {
        int n = 0;
        for (int y = 0; y <= canvas.viewMaxY; y++)
            for (int x = 0; x <= canvas.viewMaxX; x++) n += PixelAt(x, y) != value;
        return n;
    }
};

TEST_F(FillClip, OnePixelRectangleSetsExactlyTheOrigin) {
    FillRectangle({0, 0, 0, 0}, 0xFF00FF00u, BLEND_COPY);
    EXPECT_EQ(PixelAt(0, 0), 0xFF00FF00u);
    EXPECT_EQ(CountNot(BG), 1);
}

TEST_F(FillClip, OversizedRectangleCoversExactlyANarrowerViewport) {
    // 16 by 8 pixels, so viewMaxX is 15 and viewMaxY is 7.
    SetViewport(5, 3, 20, 10);
    for (int mode : ALL_MODES) {
        // Without this each mode would blend onto the result of the one before, while the expected
        // value assumes BG.
        ClearViewport();
        Argb c = 0x7F3399CCu;
        // The right edge is 25, canvas column 30 of 32, so a fill that ignored the viewport would
        // leave marks on real pixels beside it.
        FillRectangle({-10, -10, canvas.viewMaxX + 10, canvas.viewMaxY + 10}, c, mode);
        EXPECT_EQ(CountNot(ReferencePixel(mode, BG, c)), 0) << "mode " << mode;
        EXPECT_EQ(ChangedOutsideViewport(BG), 0) << "mode " << mode;
    }
}

TEST_F(FillClip, EmptyOrOutsideRectanglesDrawNothing) {
    SetViewport(5, 3, 20, 10);
    int mx = canvas.viewMaxX, my = canvas.viewMaxY;
    // Two rectangles inverted by one pixel, some beside each edge, then the integer limits. A
    // width taken by subtraction would mislead there: INT32_MIN - INT32_MAX wraps to 1, which
    // looks like a small valid rectangle.
    const ViewRect RECTS[] = {
        {5, 5, 4, 9},           {3, 6, 3, 5},           {mx + 1, 0, mx + 5, my}, {0, my + 1, mx, my + 3},
        {-5, -5, -1, -1},       {-5, 0, -1, my},        {0, -9, mx, -1},         {INT32_MAX, 0, INT32_MAX, 0},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},   {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
        {0, INT32_MAX, mx, INT32_MIN},                  {INT32_MIN, 0, -1, my},
    };
    for (const ViewRect& r : RECTS)
        for (int mode : ALL_MODES) {
            FillRectangle(r, 0x12345678u, mode);
            // Nothing is cleared between cases, since none may draw. The fatal assertion stops at
            // the first that does, before its pixels can be blamed on a later one.
            ASSERT_EQ(CountNot(BG), 0) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
            ASSERT_EQ(ChangedOutsideViewport(BG), 0);
        }
}

TEST_F(FillClip, ExtremeCornersClipToTheViewport) {
    SetViewport(5, 3, 20, 10);
    struct Case {
        ViewRect rect;
        int left, top, right, bottom;  // the pixels expected to change
    } cases[] = {
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0, 15, 7},
        {{INT32_MIN, 2, 3, INT32_MAX}, 0, 2, 3, 7},
        {{4, INT32_MIN, INT32_MAX, 0}, 4, 0, 15, 0},
        {{15, 7, INT32_MAX, INT32_MAX}, 15, 7, 15, 7},
    };
    // The expected corners are inclusive and relative to the 16 by 8 viewport. The second case
    // keeps x = 0..3 and y = 2..7, so 24 pixels turn white and the rest stay BG.
    for (const Case& c : cases) {
        ClearViewport();
        FillRectangle(c.rect, 0xFFFFFFFFu, BLEND_COPY);
        for (int y = 0; y <= canvas.viewMaxY; y++)
            for (int x = 0; x <= canvas.viewMaxX; x++) {
                bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                ASSERT_EQ(PixelAt(x, y), inside ? 0xFFFFFFFFu : BG) << x << "," << y;
            }
        EXPECT_EQ(ChangedOutsideViewport(BG), 0);
    }
}

TEST_F(FillClip, NothingIsDrawnWithoutABackBuffer) {
    ReleaseBackBuffer();
    FillRectangle({0, 0, 7, 7}, 0, BLEND_COPY);  // would write freed memory
    // TearDown still checks the guards, so it is given a canvas again.
    MakeTestCanvas(32, 16, BG);
}
