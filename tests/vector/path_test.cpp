/*
 * Exercises path building through the global move, line and fill calls, and checks the result by
 * what reaches the coverage writers or the canvas. Most tests leave the recorders installed, fill
 * in copy mode and compare the coverage map of the recorded calls with one computed from boxes or
 * from the exact area. The tests of mode selection remove the recorders and read the selected mode
 * or the pixels instead. The recorded calls, the canvas and the writers are globals, so a test
 * that draws several cases clears or rebuilds what it compares before each one.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <limits>
#include <random>
#include <vector>
#include "canvas/canvas.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "tests/vector/exact_area.h"
#include "tests/vector/fill_rules.h"
#include "tests/vector/recording_writers.h"
#include "canvas/coverage.h"
#include "vector/path.h"
#include "vector/rasterizer.h"

static const Argb BACKGROUND = 0xFF204060u;
static const Argb COLOUR = 0xFFE0A010u;
static const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
static const float INFINITE = std::numeric_limits<float>::infinity();

// Gives each test a fresh 48 by 32 canvas with copy recorders in place. The teardown adds two
// checks to every test: the canvas guards are intact and no runtime error was reported.
class PathBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakePlatform();
        MakeTestCanvas(48, 32, BACKGROUND);
        InstallRecorders(BLEND_COPY);
    }
    void TearDown() override {
        // Puts a writer back only where a recorder still stands, so tests that have already
        // removed the recorders can pass through here again.
        RemoveRecorders();
        ResetCoverageWriters();
        EXPECT_TRUE(GuardsIntact());
        EXPECT_EQ(fakePlatform.runtimeErrors, 0);
    }
};

// Each list holds x, y pairs; the first pair opens the subpath and the rest become lines. Not even
// a call with coverage 0 is accepted.
TEST_F(PathBuilder, PathsWithoutAreaDrawNothing) {
    struct Case {
        const char* name;
        std::vector<float> xy;
    } cases[] = {
        {"single point", {5, 5}},
        {"coincident points", {5, 5, 5, 5, 5, 5, 5, 5}},
        {"points closer than 1/256", {5, 5, 5.001f, 5.001f, 5.002f, 5}},
        {"there and back", {2, 3, 20, 17, 2, 3}},
        {"on one line", {1, 1, 10, 10, 30, 30, 4, 4}},
        {"horizontal", {1, 5, 30, 5, 12, 5}},
    };
    for (const Case& c : cases) {
        // Without this, calls left by one case would be blamed on the next.
        writerCalls.clear();
        PathMoveTo(c.xy[0], c.xy[1]);
        for (size_t i = 2; i < c.xy.size(); i += 2) PathLineTo(c.xy[i], c.xy[i + 1]);
        PathFill(COLOUR, BLEND_COPY);
        EXPECT_TRUE(writerCalls.empty()) << c.name;
    }
}

TEST_F(PathBuilder, RepeatedPointsAreSkipped) {
    PathMoveTo(0, 0);
    PathLineTo(0, 0);
    PathLineTo(10, 0);
    PathLineTo(10, 0);
    PathLineTo(10, 10);
    PathLineTo(0, 10);
    PathLineTo(0, 10);
    PathLineTo(0, 0);
    PathFill(COLOUR, BLEND_COPY);
    // Pixel centres lie on whole coordinates, so a box from 0 to 10 touches pixels 0 to 10. Pixel
    // (0, 0) has one quarter inside and expects 39, the borders between corners are half covered
    // and expect 85, and the inside expects 255.
    EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage({{0, 0, 10, 10, 0}}, 48, 32)));
}

// Subpaths gather until the fill; one lying wholly outside is dropped alone.
TEST_F(PathBuilder, SubpathsGatherUntilTheFillAndOutsideOnesAreDropped) {
    // Pixel 47 ends at 47.5, as pixel 0 starts at -0.5. Hence -0.51 lies just outside on the left,
    // and 31.6 just below the bottom edge at 31.5. The box that starts exactly on the edge has no
    // area in view, so its expected map is that of the first box alone.
    const float EDGE = canvas.viewEdgeX;  // 47.5
    struct Case {
        const char* name;
        std::vector<Box> drawn, expected;
    } cases[] = {
        {"beyond the right edge", {{2, 2, 12, 12, 0}, {EDGE + 0.01f, 3, 60, 8, 0}}, {{2, 2, 12, 12, 0}}},
        {"beyond the bottom edge", {{2, 2, 12, 12, 0}, {2, 31.6f, 12, 40, 0}}, {{2, 2, 12, 12, 0}}},
        {"above and left", {{-9, -9, -0.51f, -0.51f, 0}, {2, 2, 12, 12, 1}}, {{2, 2, 12, 12, 1}}},
        {"touching the right edge stays", {{2, 2, 12, 12, 0}, {EDGE, 3, 60, 8, 0}}, {{2, 2, 12, 12, 0}}},
        {"three rings", {{1, 1, 30, 30, 0}, {5, 5, 25, 25, 1}, {10, 10, 20, 20, 0}},
         {{1, 1, 30, 30, 0}, {5, 5, 25, 25, 1}, {10, 10, 20, 20, 0}}},
    };
    for (const Case& c : cases) {
        MakeTestCanvas(48, 32, BACKGROUND);
        // Also empties the recorded calls, so each map holds one case only.
        InstallRecorders(BLEND_COPY);
        for (const Box& b : c.drawn) {
            OutlineBox(b);
            FlushSubpath();  // extra flushes change nothing
        }
        PathFill(COLOUR, BLEND_COPY);
        EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage(c.expected, 48, 32))) << c.name;
    }
}

// Without PathMoveTo the first point of the pending list starts the subpath.
TEST_F(PathBuilder, LineToWithoutMoveToStartsTheSubpath) {
    PathLineTo(0, 0);
    PathLineTo(10, 0);
    PathLineTo(10, 10);
    PathLineTo(0, 10);
    PathFill(COLOUR, BLEND_COPY);
    // The line from (0, 10) back to (0, 0) is never added, so a full box here also shows that the
    // fill closes the subpath.
    EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage({{0, 0, 10, 10, 0}}, 48, 32)));
}

// Only the low four bits of the mode count; a fill with nothing pending
// leaves the selected writers alone.
TEST_F(PathBuilder, ModeKeepsItsLowFourBits) {
    RemoveRecorders();
    ResetCoverageWriters();
    // 17, 21 and 26 are 16 more than 1, 5 and 10. The case with mode 0 must stay last, because the
    // check after the loop expects 0 to be still selected.
    struct Case {
        int mode, selected;
    } cases[] = {{17, 1}, {21, 5}, {BLEND_ADD, 3}, {26, 10}, {0, 0}};
    for (const Case& c : cases) {
        OutlineBox({0, 0, 10, 10, 0});
        PathFill(COLOUR, c.mode);
        EXPECT_EQ(coverageWriters.selectedMode, c.selected) << c.mode;
    }
    PathMoveTo(3, 3);
    PathFill(COLOUR, BLEND_SCREEN);
    EXPECT_EQ(coverageWriters.selectedMode, 0);
}

// Copy has different rules for edge pixels and runs, multiply has one for both. The samples are a
// corner (39), the left border (85, pixel writer), the top border (85, run writer) and the inside
// (255). Pixel 11 starts at 10.5, past the box.
TEST_F(PathBuilder, Mode21MultipliesAndMode17Copies) {
    struct Case {
        int mode;
        Argb (*rule)(Argb, Argb, uint32_t);
        Argb (*runRule)(Argb, Argb, uint32_t);
    } cases[] = {{21, MulRule, MulRule}, {17, CopyPixelRule, CopyRunRule}};
    const Argb colour = 0x80C86432u;
    for (const Case& c : cases) {
        MakeTestCanvas(48, 32, BACKGROUND);
        RemoveRecorders();
        OutlineBox({0, 0, 10, 10, 0});
        PathFill(colour, c.mode);
        EXPECT_EQ(PixelAt(0, 0), c.rule(BACKGROUND, colour, 39)) << c.mode;
        EXPECT_EQ(PixelAt(0, 5), c.rule(BACKGROUND, colour, 85)) << c.mode;
        EXPECT_EQ(PixelAt(5, 0), c.runRule(BACKGROUND, colour, 85)) << c.mode;
        EXPECT_EQ(PixelAt(5, 5), c.runRule(BACKGROUND, colour, 255)) << c.mode;
        EXPECT_EQ(PixelAt(11, 5), BACKGROUND) << c.mode;
    }
}

// A circle of thousands of points grows the point array past several steps
// and still follows the exact area.
TEST_F(PathBuilder, ThousandsOfPointsFollowTheExactArea) {
    // Lives to the end of the test, so the recorded values are plain area and can be compared with
    // the exact reference; its destructor restores the curve.
    IdentityGamma identity;
    const int N = 3000;
    RefRing ring;
    PathMoveTo(20.3f + 11.0f, 15.6f);
    for (int i = 0; i < N; i++) {
        float x = 20.3f + 11.0f * cosf(6.2831853f * i / N), y = 15.6f + 11.0f * sinf(6.2831853f * i / N);
        if (i) PathLineTo(x, y);
        // The reference takes the quantized vertices, so that rounding of the input does not count
        // as error of the fill.
        ring.push_back({QuantizedCoordinate(x), QuantizedCoordinate(y)});
    }
    PathFill(COLOUR, BLEND_COPY);
    std::vector<int> map = CoverageMap();
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 48; x++) {
            // A full pixel is capped at 255 as in the written coverage, and an unwritten one, -1
            // in the map, counts as 0.
            double exact = std::min(255.0, ExactCoverage({ring}, x, y));
            ASSERT_LT(fabs(std::max(0, map[(size_t)y * 48 + x]) - exact), 3.0) << x << ", " << y;
        }
}

// Input no caller should give: whatever it is, nothing outside the viewport
// changes and a sound subpath drawn with it still fills exactly.
TEST_F(PathBuilder, AbsurdCoordinatesStayInsideTheViewport) {
    // Close to the largest float: the distance from -BIG to BIG already overflows to infinity in
    // single precision.
    const float BIG = 3.0e38f;
    // The cases with NaN or infinity must stay the first five, since the second loop picks them by
    // index.
    std::vector<std::vector<float>> cases = {
        {1, 1, NOT_A_NUMBER, 5, 20, 20},
        {1, 1, 30, NOT_A_NUMBER, 20, 20},
        {1, 1, INFINITE, 5, 20, 20},
        {-INFINITE, -INFINITE, INFINITE, INFINITE, 0, 20},
        {-INFINITE, 10, INFINITE, 10, INFINITE, 12, -INFINITE, 12},
        {-1e30f, 3, 1e30f, 9, 5, 1e30f},
        {-BIG, -BIG, BIG, -BIG, BIG, BIG, -BIG, BIG},
        {-BIG, 4, BIG, 30, -BIG, 30, BIG, 4},
        {1e-40f, 1e-40f, 20, 1e-38f, -1e-45f, 20},
        {2, 2, 40, 30, 40, 2, 2, 30},                      // bow tie
        {20, 1, 30, 35, 2, 12, 38, 12, 8, 35},             // pentagram
        {32760, 5, -32760, 6, 32767, 7, -32768, 8},
        {16000, 3, -16000, 3.1f, 16000, 30, -16000, 29.9f},  // on the border of the safe square
        {-16001, 3, 16001, 3, 16001, 30, -16001, 30},
    };
    // The fixed seed repeats the same polygons on each run. Every range adds one subpath of 4000
    // values, that is 2000 points.
    std::mt19937 rng(5);
    for (float range : {60.0f, 1e5f, 1e12f}) {
        std::uniform_real_distribution<float> coord(-range, range);
        std::vector<float> xy;
        for (int i = 0; i < 4000; i++) xy.push_back(coord(rng));
        cases.push_back(xy);
    }
    const Box sound = {9, 9, 19, 19, 0};
    for (size_t i = 0; i < cases.size(); i++) {
        MakeTestCanvas(64, 48, BACKGROUND);
        // Both corners are inclusive, which gives the 44 by 36 pixels used for the expected map
        // below.
        SetViewport(7, 5, 50, 40);
        InstallRecorders(BLEND_COPY);
        const std::vector<float>& xy = cases[i];
        PathMoveTo(xy[0], xy[1]);
        for (size_t k = 2; k < xy.size(); k += 2) PathLineTo(xy[k], xy[k + 1]);
        PathFill(COLOUR, BLEND_COPY);
        EXPECT_EQ(ChangedOutsideViewport(BACKGROUND), 0) << "case " << i;
        EXPECT_TRUE(GuardsIntact()) << "case " << i;
        CoverageMap();  // no pixel written twice
    }
    // Subpaths holding NaN or infinity are dropped; the others fill as alone.
    for (size_t i = 0; i < 5; i++) {
        MakeTestCanvas(64, 48, BACKGROUND);
        SetViewport(7, 5, 50, 40);
        InstallRecorders(BLEND_COPY);
        OutlineBox(sound);
        const std::vector<float>& xy = cases[i];
        PathMoveTo(xy[0], xy[1]);
        for (size_t k = 2; k < xy.size(); k += 2) PathLineTo(xy[k], xy[k + 1]);
        PathFill(COLOUR, BLEND_COPY);
        // The map expects -1 everywhere off the sound box, so any pixel drawn by the dropped
        // subpath fails too.
        EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage({sound}, 44, 36))) << "case " << i;
    }
}
