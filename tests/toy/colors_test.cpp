/*
 * Checks the table BuildRowColors fills: entries 0 to rows, blended from a scheme's first colour
 * towards its last, the odd ones darkened. MakeField must run first, since the row count sets the
 * steps of the blend.
 */
#include "tests/toy/toy_fixture.h"

using ColorsTest = ToyTest;

// The top byte stays 0, as in the table's entries.
static Argb Rgb(int r, int g, int b) { return (Argb)r << 16 | (Argb)g << 8 | (Argb)b; }

TEST_F(ColorsTest, GradientEntriesWithThirtyTwoRows) {
    MakeField(1920, 1080);
    ASSERT_EQ(waveField.rows, 32);
    // Hand-worked: t = 255 i / 32, (first (256 - t) + last t) / 256, odd entries 15 darker.
    struct Case { int scheme, entry; Argb colour; } cases[] = {
        {0, 0, Rgb(0, 155, 255)},   {0, 1, Rgb(0, 140, 233)},   {0, 2, Rgb(14, 155, 240)},
        {0, 32, Rgb(254, 155, 0)},  {1, 0, Rgb(255, 155, 0)},   {1, 1, Rgb(237, 135, 0)},
        {1, 2, Rgb(249, 145, 0)},   {1, 32, Rgb(155, 0, 0)},    {2, 0, Rgb(180, 200, 0)},
        {2, 1, Rgb(167, 182, 0)},   {2, 2, Rgb(184, 194, 0)},   {2, 32, Rgb(254, 100, 0)},
    };
    // Scheme 0, entry 1: t = 255 / 32 = 7, so blue is 255 * 249 / 256 = 248, less 15 gives 233.
    for (const Case& c : cases) {
        BuildRowColors(COLOR_SCHEMES[c.scheme].first, COLOR_SCHEMES[c.scheme].last);
        EXPECT_EQ(waveField.rowColors[c.entry], c.colour) << "scheme " << c.scheme << " entry " << c.entry;
    }
    for (int i = 0; i <= 32; i++) EXPECT_EQ(waveField.rowColors[i] >> 24, 0u) << i;
}

TEST_F(ColorsTest, OddEntriesNeverGoBelowZero) {
    MakeField(64, 96);  // 2 rows
    // Entry 1 would be 10 - 15 and is held at 0; entry 2 is even and keeps 10.
    BuildRowColors(0xFF0A0A0Au, 0xFF0A0A0Au);
    EXPECT_EQ(waveField.rowColors[1], 0u);
    EXPECT_EQ(waveField.rowColors[2], Rgb(10, 10, 10));
}

TEST_F(ColorsTest, WithoutStringsOnlyTheTopBandHasAColour) {
    for (int height : {63, 31, 1}) {
        MakeField(64, height);
        // The gradient's divisor would be 0 here, so entry 0 has to be the first colour unblended.
        ASSERT_EQ(waveField.rows, 0);
        BuildRowColors(COLOR_SCHEMES[2].first, COLOR_SCHEMES[2].last);
        EXPECT_EQ(waveField.rowColors[0], Rgb(180, 200, 0)) << height;
    }
}
