// The row clip: every primitive, drawn with rows narrowed (a range, and marks
// within it), leaves the rows outside as they were and gives the rows inside
// exactly what the same drawing gives without the clip.
#include <gtest/gtest.h>
#include <string.h>
#include <random>
#include <vector>
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "vector/path.h"
#include "vector/shapes.h"

namespace {

const int W = 96, H = 80;
const Argb COLOUR = 0xC0E08040u;
// Both blits walk all 70 rows, while the dot matrix takes its 3 x 2 image from the first six
// entries. The entries stay zero until the clip test fills them, before it draws anything.
Argb IMAGE[3 * 70];  // 3 pixels wide, 70 rows of noise

struct Primitive {
    const char* name;
    void (*draw)(int mode);
};

void Triangle(int mode) {
    PathMoveTo(-10.3f, 4.6f);
    PathLineTo(90.2f, 30.1f);
    PathLineTo(20.7f, 78.9f);
    PathFill(COLOUR, mode);
}
// The top edge zigzags from x 0 to 96 in steps of 6, with y between 30 and just under 41. At x 6,
// 222 % 11 is 2, so y is about 32.2. Neighbouring columns therefore start on different rows, and
// the clip has to cut through a slanted edge.
void Wave(int mode) {
    for (int x = 0; x <= W; x += 6) {
        float y = 30.0f + 12.0f * (float)((x * 37) % 11) / 11.0f;
        if (x == 0) PathMoveTo((float)x, y); else PathLineTo((float)x, y);
    }
    PathLineTo((float)W, 70.5f);
    PathLineTo(0.0f, 70.5f);
    PathFill(COLOUR, mode);
}
void Fill(int mode) { FillRectangle({-3, 5, 70, 90}, COLOUR, mode); }
void Column(int mode) { FillRectangle({40, -2, 40, 60}, COLOUR, mode); }
void Blit(int mode) { BlitPixels({10, 0, 12, 69}, IMAGE, mode, 3); }
// The box ends are inclusive: rows -40 to 29 make 70, the same as the image. The first 40 image
// rows fall above the canvas, so canvas row 0 shows image row 40, and the clip must keep that
// offset when it skips more rows.
void BlitFromAbove(int mode) { BlitPixels({30, -40, 32, 29}, IMAGE, mode, 3); }
void SmallDiscs(int mode) {
    for (int i = 0; i < 12; i++) DrawDisc(7 * i + 3, 6 * i + 4, 0.4f + 0.6f * (float)i, COLOUR, mode);
}
void BigDisc(int mode) { DrawDisc(50, 40, 33.3f, COLOUR, mode); }
// The top of the disc is at 5000 - 4975.2 = 24.8, and at x 0 the edge is only about 0.2 lower. On
// this canvas it is an almost flat edge with everything below it filled.
void HugeDisc(int mode) { DrawDisc(48, 5000, 4975.2f, COLOUR, mode); }
void Rounded(int mode) { FillRoundedRect(8.0f, 9.5f, 80.0f, 70.0f, 14.0f, COLOUR, mode); }
void Dots(int mode) { DrawDotMatrix(2, 3, mode, 3, 2, IMAGE, 9, 2, 4); }

const Primitive PRIMITIVES[] = {
    {"triangle", Triangle}, {"wave band", Wave},        {"fill", Fill},         {"one column", Column},
    {"blit", Blit},         {"blit from above", BlitFromAbove}, {"small discs", SmallDiscs}, {"big disc", BigDisc},
    {"huge disc", HugeDisc}, {"rounded rect", Rounded}, {"dot matrix", Dots},
};

const int MODES[] = {BLEND_COPY, BLEND_ALPHA, BLEND_ADD, BLEND_MUL, BLEND_SCREEN};

std::vector<Argb> Snapshot() {
    std::vector<Argb> v;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) v.push_back(PixelAt(x, y));
    return v;
}

void Restore(const std::vector<Argb>& v) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) SetPixelAt(x, y, v[(size_t)y * W + x]);
}

class RowClip : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakePlatform();
        MakeTestCanvas(W, H, 0xFF000000u);
    }
    void TearDown() override { FreePathBuffers(); }
};

// Each primitive is drawn twice from the same noise, first without a clip and then with one. The
// first drawing supplies the expected pixels inside the clip, and the noise supplies those
// outside.
TEST_F(RowClip, PrimitivesChangeOnlyTheRowsInTheClip) {
    // Marks in runs of one and several rows, with gaps of one and several.
    uint8_t marks[H] = {};
    for (int y : {3, 4, 5, 6, 9, 12, 13, 30, 31, 32, 33, 34, 35, 41, 60, 61, 62, 63, 64, 65, 66, 67, 70})
        marks[y] = 1;
    // The ends are inclusive and the marks are indexed by canvas row. With marks and 10 to 62,
    // rows 12, 13, 30 to 35, 41 and 60 to 62 remain. A top below the bottom, as in 40 to 39, means
    // no rows at all.
    struct Clip {
        const char* name;
        int top, bottom;
        const uint8_t* rows;
    } clips[] = {
        {"range", 20, 50, nullptr},       {"marks", 0, H - 1, marks},   {"range and marks", 10, 62, marks},
        {"one row", 33, 33, nullptr},     {"cut to the viewport", -5, 500, marks}, {"none", 40, 39, nullptr},
    };
    // The fixed seed makes a failure repeatable. Noise rather than a flat colour makes a stray
    // write visible and gives the blend modes varied pixels to read.
    std::mt19937 rng(7);
    for (Argb& p : IMAGE) p = rng();
    std::vector<Argb> noise((size_t)W * H);
    for (Argb& p : noise) p = rng();
    for (const Primitive& p : PRIMITIVES)
        for (int mode : MODES)
            for (const Clip& c : clips) {
                Restore(noise);
                p.draw(mode);
                const std::vector<Argb> whole = Snapshot();
                Restore(noise);
                SetRowClip(c.top, c.bottom, c.rows);
                p.draw(mode);
                // The clip has to go before the next round, whose first drawing is the unclipped
                // reference.
                ClearRowClip();
                const std::vector<Argb> clipped = Snapshot();
                int changedInClip = 0;
                for (int y = 0; y < H; y++) {
                    bool in = y >= c.top && y <= c.bottom && (!c.rows || c.rows[y]);
                    for (int x = 0; x < W; x++) {
                        size_t i = (size_t)y * W + x;
                        Argb expected = in ? whole[i] : noise[i];
                        ASSERT_EQ(clipped[i], expected)
                            << p.name << ", mode " << mode << ", clip " << c.name << ": at (" << x << ", " << y << ")";
                        // Counts pixels that the unclipped drawing changes within the clip, so
                        // that a primitive drawing nothing cannot pass by matching the noise.
                        changedInClip += in && whole[i] != noise[i];
                    }
                }
                // The empty clip has nothing to change, and the single row 33 is missed by some
                // primitives: the dot matrix starts at row 3 and its two rows of dots take 9 + 2 +
                // 9 rows.
                if (c.top <= c.bottom && strcmp(c.name, "one row")) {
                    EXPECT_GT(changedInClip, 0) << p.name << ", mode " << mode << ", clip " << c.name;
                }
            }
    EXPECT_TRUE(GuardsIntact());
}

// All marks are zero, so the old clip would let no row through. Setting the viewport must replace
// both the range and the marks, and the top becomes 0 although the viewport starts at row 2.
TEST_F(RowClip, ANewViewportDrawsEveryRowAgain) {
    uint8_t marks[H] = {};
    SetRowClip(10, 20, marks);
    SetViewport(2, 2, W - 3, H - 3);
    EXPECT_EQ(rowClip.top, 0);
    EXPECT_EQ(rowClip.bottom, canvas.viewMaxY);
    EXPECT_EQ(rowClip.rows, nullptr);
}

}  // namespace
