// The blend rules through all three kernel families, on hand-worked cases.
#include <gtest/gtest.h>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "tests/support/test_canvas.h"

// Out-of-range channels saturate instead of wrapping: 300 becomes 0xFF and -5 becomes 0, which
// with 128 gives 0xFFFF0080.
TEST(MakeRgb, ClampsEachChannelAndIsOpaque) {
    EXPECT_EQ(MakeRgb(300, -5, 128), 0xFFFF0080u);
    EXPECT_EQ(MakeRgb(18, 52, 86), 0xFF123456u);
    EXPECT_EQ(MakeRgb(0, 255, 256), 0xFF00FFFFu);
    EXPECT_EQ(MakeRgb(INT32_MIN, INT32_MAX, -1), 0xFF00FF00u);
}

// One blend of source byte s over destination byte d at source alpha a. The expected values pin
// down the rounding: multiply truncates, 255 * 120 / 256 = 119, while the averages round up, (1 +
// 2 + 1) / 2 = 2. The weighted averages round twice: 0 and 255 give 128, and averaging that with
// 255 again gives 192. Modes 0 and 11 expect the source byte, as copy does.
struct ByteCase {
    int mode, d, s, a, expect;
};

// d, s and a per byte; "any" in the rule's table becomes a few values here.
static const ByteCase BYTE_CASES[] = {
    {BLEND_ALPHA, 0, 255, 255, 254},  {BLEND_ALPHA, 255, 0, 128, 127},  {BLEND_ALPHA, 0, 255, 128, 127},
    {BLEND_ALPHA, 77, 200, 0, 77},    {BLEND_ALPHA, 255, 0, 0, 255},    {BLEND_ALPHA, 0, 255, 0, 0},
    {BLEND_ADD, 240, 32, 0, 255},     {BLEND_ADD, 240, 32, 255, 255},   {BLEND_SUB, 15, 128, 9, 0},
    {BLEND_SUB, 240, 32, 200, 208},   {BLEND_MUL, 255, 120, 0, 119},    {BLEND_MUL, 255, 255, 255, 254},
    {BLEND_MUL, 255, 120, 255, 119},  {BLEND_AVG, 1, 2, 0, 2},          {BLEND_AVG_SRC, 0, 255, 3, 192},
    {BLEND_AVG_DST, 0, 255, 3, 64},   {BLEND_MAX, 15, 128, 0, 128},     {BLEND_SCREEN, 0, 0, 0, 1},
    {BLEND_SCREEN, 128, 128, 255, 192}, {0, 99, 42, 0, 42},             {11, 99, 42, 255, 42},
    {BLEND_COPY, 99, 42, 7, 42},
};

// The byte under test is blue; the source's alpha byte carries a.
static Argb CaseSource(const ByteCase& c) { return (Argb)c.a << 24 | 0x3300u | (Argb)c.s; }

class BlendCases : public ::testing::Test {
  protected:
    void SetUp() override { MakeTestCanvas(16, 4, 0); }
    void TearDown() override { EXPECT_TRUE(GuardsIntact()); }
    // A row of `width` pixels whose blue bytes are all d, drawn over by `draw`.
    template <class Draw>
    void Check(const ByteCase& c, int width, const char* path, Draw draw) {
        // Refills the whole row each time, because the previous draw has already blended into it.
        for (int x = 0; x < 16; x++) SetPixelAt(x, 1, 0x11224400u | (Argb)c.d);
        draw(width);
        for (int x = 0; x < width; x++)
            ASSERT_EQ(PixelAt(x, 1) & 255, (Argb)c.expect)
                << path << " mode " << c.mode << " d " << c.d << " s " << c.s << " a " << c.a << " width " << width
                << " x " << x;
    }
};

TEST_F(BlendCases, FillColumnAndBlitGiveTheRuleTable) {
    for (const ByteCase& c : BYTE_CASES) {
        Argb source = CaseSource(c);
        Argb row[16];
        for (Argb& p : row) p = source;
        int blitMode = c.mode == BLEND_SCREEN ? -1 : c.mode;  // blits have no screen mode
        // Rectangle corners are inclusive, so a width of w ends at w - 1. Width 1 takes the column
        // kernel, and the others leave different remainders after the groups of pixels.
        for (int width : {1, 2, 3, 4, 5, 7, 8, 9}) {
            Check(c, width, "fill", [&](int w) { FillRectangle({0, 1, w - 1, 1}, source, c.mode); });
            if (blitMode != -1)
                Check(c, width, "blit", [&](int w) { BlitPixels({0, 1, w - 1, 1}, row, blitMode, -1); });
        }
    }
}

// Full alpha does not quite reach the source: 255 * 255 / 256 truncates to 254, and the alpha byte
// is blended like the colours. Each path draws on a row of its own, so it starts from the zero
// pixels of SetUp.
TEST_F(BlendCases, OpaqueWhiteAlphaOverZeroGivesFourBytesOf254) {
    Argb white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    FillRectangle({0, 0, 0, 0}, 0xFFFFFFFFu, BLEND_ALPHA);
    FillRectangle({0, 1, 3, 1}, 0xFFFFFFFFu, BLEND_ALPHA);
    BlitPixels({0, 2, 3, 2}, white, BLEND_ALPHA, -1);
    EXPECT_EQ(PixelAt(0, 0), 0xFEFEFEFEu);
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(PixelAt(x, 1), 0xFEFEFEFEu);
        EXPECT_EQ(PixelAt(x, 2), 0xFEFEFEFEu);
    }
}

// Each pass multiplies the result of the one before, so truncation accumulates: 255 * 120 / 256 =
// 119, then 119 * 120 / 256 = 55, then 25. The grey is opaque, so the alpha byte is multiplied by
// 255 and loses one per pass: 254, 253, down to 249.
TEST_F(BlendCases, SixMultipliesByGrey120DarkenWhiteAndWearTheAlpha) {
    const int COLOUR[6] = {119, 55, 25, 11, 5, 2};
    const int ALPHA[6] = {254, 253, 252, 251, 250, 249};
    Argb grey = MakeRgb(120, 120, 120);
    Argb greyRow[16];
    for (Argb& p : greyRow) p = grey;
    FillRectangle({0, 0, 15, 3}, 0xFFFFFFFFu, BLEND_COPY);
    for (int pass = 0; pass < 6; pass++) {
        FillRectangle({0, 0, 0, 0}, grey, BLEND_MUL);   // column kernel
        FillRectangle({0, 1, 6, 1}, grey, BLEND_MUL);   // groups and a single pixel
        BlitPixels({0, 2, 6, 2}, greyRow, BLEND_MUL, -1);
        // Multiplying by 0x010101 copies the grey level into the three colour bytes; the alpha
        // follows its own sequence.
        Argb expect = (Argb)ALPHA[pass] << 24 | (Argb)COLOUR[pass] * 0x010101u;
        EXPECT_EQ(PixelAt(0, 0), expect) << "pass " << pass;
        for (int x = 0; x < 7; x++) {
            EXPECT_EQ(PixelAt(x, 1), expect) << "pass " << pass << " x " << x;
            EXPECT_EQ(PixelAt(x, 2), expect) << "pass " << pass << " x " << x;
        }
    }
}
