/*
 * Checks how many vertices an arc gets, then draws rounded rectangles and dot matrices on a 128 x
 * 96 canvas and compares them with references built from simpler pieces. The references are
 * outlines made point by point, computed box coverage, a per-pixel rule or single discs. Tests
 * that compare two drawings remake the canvas in between, so both start from the same background.
 * Others install recorders and compare coverage instead of colours, and the shared teardown puts
 * the ordinary writers back.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <limits>
#include <vector>
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "tests/vector/fill_rules.h"
#include "tests/vector/recording_writers.h"
#include "canvas/coverage.h"
#include "vector/path.h"
#include "vector/shapes.h"
#include "vector/shapes_internal.h"

static const Argb BACKGROUND = 0xFF183048u;
static const Argb COLOUR = 0xFFF0D0B0u;

// The expected counts are multiples of 4, so a quarter circle has a whole number of segments.
// Negative radii and NaN get the minimum of 12. The count does not rise steadily to its cap:
// exactly 2000 gives 364, while anything listed above it gives 360.
TEST(ArcSegments, CountsGrowWithTheRadius) {
    const float NAN_RADIUS = std::numeric_limits<float>::quiet_NaN();
    const float INF_RADIUS = std::numeric_limits<float>::infinity();
    struct Case {
        float radius;
        int32_t vertices;
    } cases[] = {
        {-5, 12},   {0, 12},    {3.99f, 12},  {4, 16},       {6.99f, 16},    {7, 20},
        {20, 28},   {50, 44},   {100, 76},    {500, 212},    {1000, 292},    {1999, 360},
        {2000, 364}, {2000.5f, 360}, {1e9f, 360}, {INF_RADIUS, 360}, {NAN_RADIUS, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(ArcSegments(c.radius), c.vertices) << c.radius;
}

class RoundedRect : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakePlatform();
        MakeTestCanvas(128, 96, BACKGROUND);
    }
    // Recorders stand in for the coverage writers, so they must be gone before a later test reads
    // real pixels from the canvas.
    void TearDown() override {
        RemoveRecorders();
        ResetCoverageWriters();
        EXPECT_TRUE(GuardsIntact());
    }
};

// The k of each case follows from the vertex count of a full circle: a quarter of it, plus one.
// Radius 3 has 12 vertices, so k is 12 / 4 + 1 = 4; radius 20 has 28, so k is 8.
struct Rounded {
    float left, top, right, bottom, radius;
    int k;  // points per corner minus one
};

// The outline by its rule: four arcs of k steps of a quarter turn, from the
// left end of the top-left arc clockwise on screen.
static void OutlineByRule(const Rounded& r) {
    // The step is rounded to float, while the sine and cosine below are taken in double. The
    // comparison allows no differing pixel, so a change of precision here can move an edge and
    // fail the test.
    float step = (float)(2.0 * 3.14159265358979323846 / (4 * r.k));
    // Centres run top-left, top-right, bottom-right, bottom-left, matching the angle: 0 points
    // left of the centre and a quarter turn points above it.
    float cx[4] = {r.left + r.radius, r.right - r.radius, r.right - r.radius, r.left + r.radius};
    float cy[4] = {r.top + r.radius, r.top + r.radius, r.bottom - r.radius, r.bottom - r.radius};
    int points = 0;
    for (int corner = 0; corner < 4; corner++)
        for (int i = 0; i <= r.k; i++) {
            // The last point of a corner and the first of the next have the same angle but
            // different centres. With k 8, both are at 8 steps, or 90 degrees, and the line
            // between them is the straight side.
            float angle = (float)(i + corner * r.k) * step;
            float x = cx[corner] - (float)cos((double)angle) * r.radius;
            float y = cy[corner] - (float)sin((double)angle) * r.radius;
            if (points++ == 0)
                PathMoveTo(x, y);
            else
                PathLineTo(x, y);
        }
    EXPECT_EQ(points, 4 * (r.k + 1));
}

// The help panel's corners (radius 20: 28 vertices a circle, nine points a
// corner, 11.25 degrees a step) and others, each against its outline drawn
// point by point.
TEST_F(RoundedRect, FillsTheOutlineOfItsRule) {
    // The later cases are deliberately awkward. Radius 45 in a height of 56 makes the arcs
    // overlap, the fifth has its left and right and its top and bottom swapped, and the last
    // reaches past the canvas on every side.
    const Rounded cases[] = {
        {10.5f, 8.25f, 120, 90, 20, 8},  {3, 4, 60, 40, 3, 4},      {3, 4, 60, 40, 6.5f, 5},
        {3, 4, 110, 60, 45, 12},         {100, 70, 20, 10, 9, 6},   {-10, -8, 140, 110, 70, 15},
    };
    for (const Rounded& r : cases) {
        MakeTestCanvas(128, 96, BACKGROUND);
        FillRoundedRect(r.left, r.top, r.right, r.bottom, r.radius, COLOUR, BLEND_ALPHA);
        std::vector<Argb> drawn;
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 128; x++) drawn.push_back(PixelAt(x, y));
        MakeTestCanvas(128, 96, BACKGROUND);
        OutlineByRule(r);
        PathFill(COLOUR, BLEND_ALPHA);
        int differing = 0, touched = 0;
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 128; x++) {
                differing += drawn[(size_t)y * 128 + x] != PixelAt(x, y);
                // Counts what the reference drew, since two drawings that both left the canvas
                // blank would also show no difference.
                touched += PixelAt(x, y) != BACKGROUND;
            }
        EXPECT_EQ(differing, 0) << "radius " << r.radius;
        EXPECT_GT(touched, 100) << "radius " << r.radius;
    }
}

// Radius 0: five coincident points a corner, a plain rectangle.
TEST_F(RoundedRect, RadiusZeroFillsARectangle) {
    InstallRecorders(BLEND_COPY);
    // The bottom at 15.5 ends partway through a row, so partial coverage is compared as well as
    // full.
    FillRoundedRect(2, 3, 20, 15.5f, 0, COLOUR, BLEND_COPY);
    EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage({{2, 3, 20, 15.5f, 0}}, 128, 96)));
}

// A box is left in the path, unfilled, when the rounded rectangle is drawn. If that lies outside
// the canvas, the last PathFill must still find the box alone. If it lies inside, both are filled
// together and their overlap, x 20 to 30 and y 10 to 25, stays empty by the even-odd rule.
TEST_F(RoundedRect, SharesThePathWithAPendingSubpath) {
    const Box pending = {10, 10, 30, 30, 0};
    struct Case {
        float left, top, right, bottom;
        std::vector<Box> expected;
    } cases[] = {
        {200, 10, 300, 50, {pending}},                                  // outside: the path is untouched
        {-60, -60, -0.6f, 40, {pending}},
        {20, 5, 40, 25, {pending, {20, 5, 40, 25, 0}}},                 // inside: one even-odd polygon
    };
    for (const Case& c : cases) {
        MakeTestCanvas(128, 96, BACKGROUND);
        InstallRecorders(BLEND_COPY);
        OutlineBox(pending);
        FillRoundedRect(c.left, c.top, c.right, c.bottom, 0, COLOUR, BLEND_COPY);
        PathFill(COLOUR, BLEND_COPY);
        EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage(c.expected, 128, 96))) << c.left;
    }
}

// Derives from the other fixture for its canvas and teardown, and gives these tests a suite name
// of their own.
class DotMatrix : public RoundedRect {};

static const Argb IMAGE[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu, 0x00000000u, 0xFF123456u};

// dotSize 1, gap 1: every image pixel at (x + 1 + 2j, y + 1 + 2i), coverage 255
// through the copy pixel writer; the pixels between stay.
TEST_F(DotMatrix, SinglePixelDotsWithGaps) {
    struct Case {
        int x, y;
    } cases[] = {{3, 2}, {-5, 0}, {120, 90}};
    for (const Case& c : cases) {
        MakeTestCanvas(128, 96, BACKGROUND);
        DrawDotMatrix(c.x, c.y, BLEND_COPY, 3, 2, IMAGE, 1, 1, 0);
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 128; x++) {
                Argb want = BACKGROUND;
                // Division rounds toward zero, so j and i alone do not reveal a pixel left of or
                // above the dots. At x = c.x - 1, j is -1 and the remainder is 0, which would
                // index before the row; the comparisons with c.x + 1 and c.y + 1 come first to
                // stop that.
                int j = (x - c.x - 1) / 2, i = (y - c.y - 1) / 2;
                if (x >= c.x + 1 && y >= c.y + 1 && (x - c.x - 1) % 2 == 0 && (y - c.y - 1) % 2 == 0 && j < 3 && i < 2)
                    want = CopyPixelRule(BACKGROUND, IMAGE[i * 3 + j], 255);
                ASSERT_EQ(PixelAt(x, y), want) << "at " << c.x << ", " << c.y << ": pixel " << x << ", " << y;
            }
        EXPECT_TRUE(GuardsIntact());
    }
}

// dotSize 2: discs of radius 1.0 centred 2 apart from (x + 1, y + 1), row
// shift sliding the upper rows right.
TEST_F(DotMatrix, DiscsAtTheirCentres) {
    // The first centre lies (dotSize + 1) / 2 from the corner in whole numbers: 1 for size 2, 3
    // for size 5. The radius is half the dot size.
    struct Case {
        int x, y, dotSize, gap, shift;
        float radius;
        int firstX, firstY;
    } cases[] = {{5, 4, 2, 0, 0, 1.0f, 6, 5}, {5, 4, 2, 3, 2, 1.0f, 6, 5}, {10, 7, 5, 1, 0, 2.5f, 13, 10}};
    for (const Case& c : cases) {
        MakeTestCanvas(128, 96, BACKGROUND);
        DrawDotMatrix(c.x, c.y, BLEND_ADD, 3, 2, IMAGE, c.dotSize, c.gap, c.shift);
        std::vector<Argb> drawn;
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 128; x++) drawn.push_back(PixelAt(x, y));
        MakeTestCanvas(128, 96, BACKGROUND);
        int step = c.dotSize + c.gap;
        // Only row 0 takes the shift. In the second case the step is 2 + 3 = 5, so the upper dots
        // start at x 8 and the lower ones at x 6.
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 3; j++)
                DrawDisc(c.firstX + c.shift * (1 - i) + j * step, c.firstY + i * step, c.radius, IMAGE[i * 3 + j],
                         BLEND_ADD);
        int differing = 0;
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 128; x++) differing += drawn[(size_t)y * 128 + x] != PixelAt(x, y);
        EXPECT_EQ(differing, 0) << "dot size " << c.dotSize;
    }
}

TEST_F(DotMatrix, EmptyImagesDrawNothing) {
    DrawDotMatrix(3, 3, BLEND_COPY, 0, 2, IMAGE, 1, 1, 0);
    DrawDotMatrix(3, 3, BLEND_COPY, 3, 0, IMAGE, 1, 1, 0);
    DrawDotMatrix(3, 3, BLEND_COPY, -3, 2, IMAGE, 1, 1, 0);
    // The image is valid here but its position is not representable: 2000000000 plus half a dot
    // already exceeds the largest 32-bit int, so a wrapped sum could land back on the canvas.
    DrawDotMatrix(2000000000, 2000000000, BLEND_COPY, 3, 2, IMAGE, 1000000000, 1000000000, 1000000000);
    for (int y = 0; y < 96; y++)
        for (int x = 0; x < 128; x++) ASSERT_EQ(PixelAt(x, y), BACKGROUND);
}
