// A frame of the flat field against the picture its rules give, computed here
// pixel by pixel from the per-byte rules without the drawing code: the canvas
// multiplied by grey 0x78, the top band copied, each band's rows in order (its
// top and bottom rows half covered, its left column half covered), the dots.
#include <vector>
#include "tests/support/reference_rules.h"
#include "tests/toy/toy_fixture.h"

static const Argb GREY = 0xFF787878u;
static const int GAMMA_HALF = 85;     // coverage written for a half-covered pixel
static const int GAMMA_QUARTER = 39;  // for a quarter-covered corner

static Argb Multiply(Argb d, Argb s) { return ReferencePixel(BLEND_MUL, d, s); }
// The copy mode's pixel writer and its run writer below full coverage.
static Argb CoveragePixel(Argb d, Argb s, uint32_t c) { return CoveragePixel(BLEND_COPY, PIXEL_WRITER, d, s, c); }
static Argb CoverageRun(Argb d, Argb s, uint32_t c) { return CoveragePixel(BLEND_COPY, RUN_WRITER, d, s, c); }

struct Scene {
    int width, height;
    int showDots;
};

// The frame the rules give for a flat field, from the canvas `before`.
static std::vector<Argb> FlatFrame(const Scene& s, const std::vector<Argb>& before, const Argb* colours) {
    const int columns = s.width / 8 + 1;
    const int rows = s.height / 32 - 1 > 0 ? s.height / 32 - 1 : 0;
    const int topRowY = s.height - rows * 32;
    std::vector<Argb> out(before.size());
    for (int y = 0; y < s.height; y++) {
        Argb* p = &out[(size_t)y * s.width];
        for (int x = 0; x < s.width; x++) p[x] = Multiply(before[(size_t)y * s.width + x], GREY);
        if (y <= 210)
            for (int x = 0; x < s.width; x++) p[x] = colours[0];
        for (int r = 0; r < rows; r++) {
            int restY = topRowY + 32 * r;
            if (y < restY || y > restY + 210) continue;
            Argb c = colours[r + 1];
            bool edgeRow = y == restY || y == restY + 210;
            p[0] = CoveragePixel(p[0], c, edgeRow ? GAMMA_QUARTER : GAMMA_HALF);
            for (int x = 1; x < s.width; x++) p[x] = edgeRow ? CoverageRun(p[x], c, GAMMA_HALF) : c;
            if (s.showDots && y == restY)
                for (int col = 0; col < columns && 8 * col < s.width; col++)
                    p[8 * col] = CoveragePixel(p[8 * col], 0xFFFFFFFFu, 255);
        }
    }
    return out;
}

class RenderTest : public ToyTest {};

TEST_F(RenderTest, FlatFieldFrameMatchesTheRules) {
    const Scene scenes[] = {
        {1024, 768, 1}, {1024, 768, 0}, {1920, 1080, 1}, {640, 100, 1}, {64, 64, 1}, {64, 63, 1}, {32, 20, 1},
    };
    for (const Scene& s : scenes) {
        ResetToyState();
        MakeField(s.width, s.height);
        BuildRowColors(COLOR_SCHEMES[1].first, COLOR_SCHEMES[1].last);
        waveField.showDots = s.showDots;
        std::vector<Argb> before((size_t)s.width * s.height);
        unsigned seed = 987654321u;
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++) {
                seed = seed * 1664525u + 1013904223u;
                before[(size_t)y * s.width + x] = seed;
                SetPixelAt(x, y, seed);
            }
        std::vector<Argb> expected = FlatFrame(s, before, waveField.rowColors);
        ToyFrame();
        int wrong = 0;
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++) {
                Argb e = expected[(size_t)y * s.width + x];
                if (PixelAt(x, y) != e && wrong++ < 5)
                    ADD_FAILURE() << s.width << "x" << s.height << " dots " << s.showDots << " pixel (" << x << ", "
                                  << y << "): " << std::hex << PixelAt(x, y) << " expected " << e;
            }
        EXPECT_EQ(wrong, 0) << s.width << "x" << s.height;
        EXPECT_TRUE(GuardsIntact());
    }
}

// A string far above its rest line covers everything above it; one far below
// is held at 178 pixels, so the band above it shows down to the next string.
TEST_F(RenderTest, StringsFarFromRest) {
    MakeField(256, 256, 0xFF000000u);
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    const WaveField& f = waveField;
    for (int c = 0; c < f.columns; c++) {
        f.heights[Cell(2, c)] = -100.0f;  // 700 pixels down, held at 178
        f.heights[Cell(4, c)] = 100.0f;   // 700 pixels up, beyond the top
    }
    DrawWaveField();
    EXPECT_TRUE(GuardsIntact());
    const int restY2 = f.topRowY + 64, restY4 = f.topRowY + 128;
    struct Case { int x, y; Argb colour; } cases[] = {
        {100, restY2 - 20, f.rowColors[5]},  // string 4 covers all above it
        {100, 0, f.rowColors[5]},
        {100, restY4 + 10, f.rowColors[5]},
        {100, restY4 + 40, f.rowColors[6]},
        {100, 250, f.rowColors[7]},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelAt(c.x, c.y), c.colour) << c.x << ", " << c.y;

    ResetToyState();
    MakeField(256, 256, 0xFF000000u);
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    for (int c = 0; c < f.columns; c++) f.heights[Cell(2, c)] = -100.0f;
    DrawWaveField();
    // String 1's band shows down to string 3, whose band covers string 2's.
    EXPECT_EQ(PixelAt(100, restY2 + 10), f.rowColors[2]);
    EXPECT_EQ(PixelAt(100, restY2 + 31), f.rowColors[2]);
    EXPECT_EQ(PixelAt(100, restY2 + 33), f.rowColors[4]);
    EXPECT_TRUE(GuardsIntact());
}
