#include <math.h>
#include <string.h>
#include <vector>
#include "base/simd.h"
#include "tests/toy/toy_fixture.h"

using FieldTest = ToyTest;

TEST_F(FieldTest, LayoutFollowsTheViewport) {
    struct Case { int width, height, columns, rows, topRowY; } cases[] = {
        {1920, 1080, 241, 32, 56},
        {800, 600, 101, 17, 56},
        {1280, 1024, 161, 31, 32},
        {1024, 768, 129, 23, 32},
        {64, 64, 9, 1, 32},     // the smallest height with a string
        {64, 63, 9, 0, 63},     // no strings
        {64, 31, 9, 0, 31},     // no strings (the rule alone would give -1)
    };
    for (const Case& c : cases) {
        MakeField(c.width, c.height);
        EXPECT_EQ(waveField.columns, c.columns) << c.width << "x" << c.height;
        EXPECT_EQ(waveField.rows, c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(waveField.topRowY, c.topRowY) << c.width << "x" << c.height;
        ASSERT_NE(waveField.rowColors, nullptr);
        if (c.rows > 0) {
            ASSERT_NE(waveField.heights, nullptr);
            for (int i = 0; i < c.rows * c.columns; i++) {
                ASSERT_EQ(waveField.heights[i], 0.0f);
                ASSERT_EQ(waveField.velocities[i], 0.0f);
            }
        }
    }
}

// One frame of the field as the toy runs it (without the brush).
static void FieldFrame() {
    StepWaveField();
    for (int r = 0; r < waveField.rows; r++) IntegrateRow(r);
}

TEST_F(FieldTest, OneDisplacedMassAfterOneFrame) {
    MakeField(1024, 768);
    const int R = 10, C = 60;
    waveField.heights[Cell(R, C)] = 1.0f;
    FieldFrame();
    // Worked by hand: spring 0.025 in each pass, 0.05 / k along the string for
    // k = 1..11, 0.025 / 2 and 0.025 / 4 across it, then damping 0.97.
    double along = 0;
    for (int k = 1; k <= 11; k++) along += 0.05 / k;
    double v = -(0.05 + along + 0.025 + 0.0125) * 0.97;
    EXPECT_NEAR(waveField.velocities[Cell(R, C)], v, 1e-6);
    EXPECT_NEAR(waveField.velocities[Cell(R, C)], -0.231, 5e-4);
    EXPECT_NEAR(waveField.heights[Cell(R, C)], 1.0 + v, 1e-6);
    EXPECT_NEAR(waveField.heights[Cell(R, C)], 0.769, 5e-4);
    struct Neighbour { int dr, dc; double height; } neighbours[] = {
        {0, 1, 0.025 * 0.97}, {0, -1, 0.025 * 0.97}, {0, 11, 0.025 / 11 * 0.97}, {0, 12, 0.0},
        {1, 0, 0.0125 * 0.97}, {-1, 0, 0.0125 * 0.97}, {2, 0, 0.00625 * 0.97}, {3, 0, 0.0},
        {1, 1, 0.0},
    };
    for (const Neighbour& n : neighbours)
        EXPECT_NEAR(waveField.heights[Cell(R + n.dr, C + n.dc)], n.height, 1e-7) << n.dr << "," << n.dc;
    EXPECT_NEAR(waveField.heights[Cell(R, C + 1)], 0.0243, 1e-4);
    EXPECT_NEAR(waveField.heights[Cell(R + 1, C)], 0.0121, 1e-4);
}

// The grouping of each sum is part of the rule: a scalar statement of it in
// float, cell by cell in the written order, must match to the bit, through
// the 128-bit loops and (where the processor has them) the 256-bit ones, on
// fields whose columns all wrap, whose ends wrap around few inner columns,
// and with more inner columns than the widest loop takes at once.
struct FieldSize {
    int width, height;
};
const FieldSize FIELD_SIZES[] = {{100, 200}, {200, 200}, {640, 200}};
static void MovingFieldMatchesTheScalarRule(int width, int height);

TEST_F(FieldTest, MovingFieldMatchesTheScalarRuleToTheBit) {
    for (const FieldSize& size : FIELD_SIZES)
        for (int wide : {0, 1}) {
            AllowWideVectors(wide);
            MovingFieldMatchesTheScalarRule(size.width, size.height);
            AllowWideVectors(1);
            if (HasFatalFailure()) return;
        }
}

static void MovingFieldMatchesTheScalarRule(int width, int height) {
    SCOPED_TRACE(testing::Message() << width << "x" << height << (WideVectors() ? ", 256-bit" : ", 128-bit"));
    MakeTestCanvas(width, height, 0xFF000000u);  // 13, 26 or 81 columns, 5 rows: wraps on every side
    AllocateWaveField();
    const WaveField& f = waveField;
    const int n = f.rows * f.columns;
    unsigned seed = 12345;
    for (int i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        f.heights[i] = (float)((int)(seed >> 16 & 0x7FFF) - 16384) / 1000.0f;
        f.velocities[i] = (float)((int)(seed >> 8 & 0xFF) - 128) / 100.0f;
    }
    std::vector<float> h(f.heights, f.heights + n), v(f.velocities, f.velocities + n);
    auto at = [&](int r, int c) { return ((r % f.rows) + f.rows) % f.rows * f.columns + ((c % f.columns) + f.columns) % f.columns; };
    for (int frame = 0; frame < 3; frame++) {
        for (int r = 0; r < f.rows; r++)
            for (int c = 0; c < f.columns; c++) {
                float hc = h[at(r, c)];
                float vc = v[at(r, c)] - (hc - 0.0f) * 0.025f;
                for (int k = 1; (float)k <= 11.0f; k++)
                    vc = ((h[at(r, c - k)] + h[at(r, c + k)]) - 2 * hc) * 0.025f / (float)k + vc;
                v[at(r, c)] = vc;
            }
        for (int c = 0; c < f.columns; c++)
            for (int r = 0; r < f.rows; r++) {
                float hc = h[at(r, c)];
                float vc = v[at(r, c)] - (hc - 0.0f) * 0.025f;
                for (int k = 1; (float)k <= 11.0f * 0.25f; k++)
                    vc = ((h[at(r - k, c)] + h[at(r + k, c)]) - 2 * hc) * 0.025f / (float)(2 * k) + vc;
                v[at(r, c)] = vc;
            }
        for (int i = 0; i < n; i++) {
            v[i] = 0.97f * v[i];
            h[i] = h[i] + v[i];
        }
        FieldFrame();
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(f.velocities[i], v[i]) << "frame " << frame << " mass " << i;
            ASSERT_EQ(f.heights[i], h[i]) << "frame " << frame << " mass " << i;
        }
    }
}

TEST_F(FieldTest, BrushFallsOffSmoothlyToItsRim) {
    MakeField(1024, 768);
    const int cx = 60, cy = 10;
    int x = cx * 8 + 3, y = waveField.topRowY + cy * 32 + 31;  // truncation keeps the cell
    ApplyBrush(x, y, 7);
    struct Case { int dr, dc; float velocity; } cases[] = {
        {0, 0, 0.75f},
        {0, 7, 0.0f},                                      // d = 7: t = 1, nothing
        {0, 8, 0.0f},                                      // outside the circle
        {2, 0, 0.0f},                                      // d = 8: outside
        {1, 0, 0.75f * (1 - (4 / 7.f) * (4 / 7.f) * (3 - 2 * (4 / 7.f)))},
        {1, 6, 0.0f},                                      // d = sqrt(52) > 7: the square's corner
        {1, 5, 0.75f * (1 - 0.914732f * 0.914732f * (3 - 2 * 0.914732f))},  // d = sqrt(41), t = 0.914732
    };
    for (const Case& c : cases)
        EXPECT_NEAR(waveField.velocities[Cell(cy + c.dr, cx + c.dc)], c.velocity, 1e-6)
            << c.dr << "," << c.dc;
    // Only velocities change, and nothing outside the radius' square.
    int touched = 0;
    for (int i = 0; i < waveField.rows * waveField.columns; i++) {
        ASSERT_EQ(waveField.heights[i], 0.0f);
        if (waveField.velocities[i] != 0.0f) touched++;
    }
    EXPECT_EQ(touched, 13 + 2 * 11);  // the centre row's 13 inner cells, 11 in each row beside it
    StepWaveField();
    IntegrateRow(cy);
    EXPECT_NEAR(waveField.heights[Cell(cy, cx)], 0.7275f, 1e-6);
}

TEST_F(FieldTest, BrushGivesHalfItsForceHalfwayOut) {
    MakeField(1024, 768);
    ApplyBrush(60 * 8, waveField.topRowY + 10 * 32, 8);  // d = 4 lies at t = 0.5 for radius 8
    EXPECT_FLOAT_EQ(waveField.velocities[Cell(10, 64)], 0.375f);
    EXPECT_FLOAT_EQ(waveField.velocities[Cell(11, 60)], 0.375f);
}

TEST_F(FieldTest, BrushNeverRaisesAVelocityAboveTheLimit) {
    MakeField(1024, 768);
    waveField.velocities[Cell(10, 61)] = 5.0f;   // above the limit already: brought down to it
    waveField.velocities[Cell(10, 70)] = -9.0f;  // no lower bound
    for (int i = 0; i < 10; i++) ApplyBrush(60 * 8, waveField.topRowY + 10 * 32, 25);
    EXPECT_EQ(waveField.velocities[Cell(10, 60)], 3.75f);
    EXPECT_EQ(waveField.velocities[Cell(10, 61)], 3.75f);
    EXPECT_GT(waveField.velocities[Cell(10, 70)], -9.0f);
    EXPECT_LT(waveField.velocities[Cell(10, 70)], 0.0f);
    for (int i = 0; i < waveField.rows * waveField.columns; i++) ASSERT_LE(waveField.velocities[i], 3.75f);
}

TEST_F(FieldTest, BrushWrapsAroundBothWays) {
    MakeField(1024, 768);
    const int last = waveField.columns - 1, bottom = waveField.rows - 1;
    ApplyBrush(0, waveField.topRowY, 7);  // the left edge: pushes the right end too
    EXPECT_NEAR(waveField.velocities[Cell(0, last)], waveField.velocities[Cell(0, 1)], 1e-7);
    EXPECT_GT(waveField.velocities[Cell(0, last - 5)], 0.0f);
    EXPECT_EQ(waveField.velocities[Cell(0, last - 7)], 0.0f);
    EXPECT_GT(waveField.velocities[Cell(bottom, 0)], 0.0f);  // row -1 is the bottom string

    ResetToyState();
    MakeField(1024, 768);
    // 31 pixels above row 0 still counts as row 0; 32 above is row -1, the bottom string.
    ApplyBrush(400, waveField.topRowY - 31, 1);
    EXPECT_EQ(waveField.velocities[Cell(0, 50)], 0.75f);
    ApplyBrush(400, waveField.topRowY - 32, 1);
    EXPECT_EQ(waveField.velocities[Cell(bottom, 50)], 0.75f);
    EXPECT_EQ(waveField.velocities[Cell(0, 50)], 0.75f);
}

TEST_F(FieldTest, CouplingWrapsAroundBothWays) {
    MakeField(1024, 768);
    waveField.heights[Cell(0, 0)] = 1.0f;
    FieldFrame();
    const int last = waveField.columns - 1, bottom = waveField.rows - 1;
    EXPECT_NEAR(waveField.heights[Cell(0, last)], 0.025 * 0.97, 1e-7);
    EXPECT_NEAR(waveField.heights[Cell(0, last - 10)], 0.025 / 11 * 0.97, 1e-7);
    EXPECT_NEAR(waveField.heights[Cell(bottom, 0)], 0.0125 * 0.97, 1e-7);
    EXPECT_NEAR(waveField.heights[Cell(bottom - 1, 0)], 0.00625 * 0.97, 1e-7);
}

TEST_F(FieldTest, WithoutStringsNothingMoves) {
    MakeField(64, 63);
    ApplyBrush(10, 10, 17);
    StepWaveField();
    IntegrateRow(0);
    IntegrateRow(-1);
    EXPECT_EQ(waveField.heights, nullptr);
}

TEST_F(FieldTest, AllocationFailureTakesTheOutOfMemoryPathAndLeavesNoMasses) {
    MakeTestCanvas(64, 64, 0);
    // A viewport whose arrays cannot be had (over 4 GiB of floats each).
    canvas.viewWidth = 8 * 60000;
    canvas.viewHeight = 32 * 20000;
    AllocateWaveField();
    EXPECT_GE(fakePlatform.runtimeErrors, 1);
    EXPECT_EQ(fakePlatform.lastRuntimeError, L"Out of memory");
    EXPECT_EQ(waveField.rows, 0);
    EXPECT_EQ(waveField.heights, nullptr);
    EXPECT_EQ(waveField.velocities, nullptr);
    ApplyBrush(100, 100, 25);
    StepWaveField();
    DrawWaveField();
    BuildRowColors(0xFFFFFFFFu, 0xFF000000u);
    canvas.viewWidth = 64;
    canvas.viewHeight = 64;
}

// StepField skips a step only after one that left the masses bit for bit as
// they were, and steps again after a press or new constants. A flat field is
// such a fixed point; without damping a displaced one is too, two steps on
// (each velocity then a zero of fixed sign, each height left where it was).
TEST_F(FieldTest, StepsStopOnceAStepChangesNothingAndRestartOnAPress) {
    struct Case { const char* name; float damping; int push; int stepsToRest; } cases[] = {
        {"flat, untouched", 0.97f, 0, 1},
        {"displaced, no damping", 0.0f, 1, 2},
    };
    for (const Case& k : cases) {
        MakeField(320, 256);
        waveField.damping = k.damping;
        if (k.push)
            for (int c = 10; c < 20; c++) waveField.heights[Cell(3, c)] = 0.1f * (float)(c - 14);
        const int masses = waveField.rows * waveField.columns;
        int steps = 0;
        while (!waveField.stepAtRest && steps < 10) {
            StepField();
            EXPECT_FALSE(waveField.stepSkipped) << k.name;
            steps++;
        }
        EXPECT_EQ(steps, k.stepsToRest) << k.name;
        std::vector<float> h(waveField.heights, waveField.heights + masses);
        std::vector<float> v(waveField.velocities, waveField.velocities + masses);
        // What a step would do here: nothing, bit for bit.
        FieldFrame();
        EXPECT_EQ(memcmp(h.data(), waveField.heights, masses * 4), 0) << k.name;
        EXPECT_EQ(memcmp(v.data(), waveField.velocities, masses * 4), 0) << k.name;
        for (int i = 0; i < 3; i++) {
            StepField();
            EXPECT_TRUE(waveField.stepSkipped) << k.name;
        }
        // New constants, and a press, each wake the field.
        waveField.springConstant += 0.005f;
        StepField();
        EXPECT_FALSE(waveField.stepSkipped) << k.name;
        ApplyBrush(200, 100, 11);
        StepField();
        EXPECT_FALSE(waveField.stepSkipped) << k.name;
        if (k.damping > 0.0f) {
            EXPECT_NE(memcmp(v.data(), waveField.velocities, masses * 4), 0) << k.name;
        }
    }
}

// Left alone after a touch, the waves die down into subnormal numbers and do
// not stop there: below 2^-125 every float is a whole multiple of 2^-149, the
// sums are exact and each product and quotient is rounded to that grid, half
// to even, so each step is integer arithmetic with a few roundings; the
// damping leaves any velocity under 17 units as it is, and what the rounding
// of the forces keeps stirring never settles. Each step is checked against
// that arithmetic, done here in whole units: a flush of subnormals to zero
// (FTZ, DAZ, -ffast-math) would bring the field to rest, and away from the
// Windows program's frames.
namespace {
const int SUBNORMAL_SHIFT = 149;  // 2^-149, the smallest subnormal: the unit below

// a / b rounded to the nearest whole number, half to even; b > 0.
int64_t RoundHalfEven(int64_t a, int64_t b) {
    int64_t q = a / b, r = a % b;
    if (r < 0) {
        q--;
        r += b;
    }
    if (2 * r > b || (2 * r == b && (q & 1))) q++;
    return q;
}

// n units times the float c, on the grid.
int64_t TimesOnGrid(int64_t n, float c) {
    int exponent;
    float mantissa = frexpf(c, &exponent);  // c = mantissa * 2^exponent, 0.5 <= mantissa < 1
    int64_t m = (int64_t)ldexpf(mantissa, 24);
    int shift = 24 - exponent;  // c = m / 2^shift
    EXPECT_TRUE(shift > 0 && shift < 40);
    return RoundHalfEven(n * m, (int64_t)1 << shift);
}

int64_t Units(float x) { return (int64_t)ldexp((double)x, SUBNORMAL_SHIFT); }
}  // namespace

TEST_F(FieldTest, LeftAloneAfterATouchTheFieldMovesOnInSubnormalNumbers) {
    MakeField(200, 160);  // 26 columns, 4 rows: wraps on every side
    WaveField& f = waveField;
    const int n = f.rows * f.columns;
    for (int i = 0; i < 10; i++) {
        ApplyBrush(100, 80, 7);
        StepField();
    }
    // Down to a few hundred units (2^-140), well inside the range where the
    // grid is 2^-149 (below 2^-125), and a thousand steps on.
    auto small = [&] {
        for (int i = 0; i < n; i++)
            if (!(fabsf(f.heights[i]) < 0x1p-140f && fabsf(f.velocities[i]) < 0x1p-140f)) return false;
        return true;
    };
    int steps = 0;
    while (!small() && steps < 20000) {
        StepField();
        steps++;
    }
    ASSERT_TRUE(small()) << "after " << steps << " steps";
    for (int i = 0; i < 1000; i++) StepField();
    const int along = 11, across = 2;
    int moved = 0;
    for (int step = 0; step < 60; step++) {
        std::vector<int64_t> h(n), v(n);
        for (int i = 0; i < n; i++) {
            h[i] = Units(f.heights[i]);
            v[i] = Units(f.velocities[i]);
            ASSERT_TRUE(h[i] > -(1 << 20) && h[i] < 1 << 20 && v[i] > -(1 << 20) && v[i] < 1 << 20);
        }
        auto at = [&](int r, int c) { return (r + f.rows) % f.rows * f.columns + (c + f.columns) % f.columns; };
        std::vector<int64_t> before = v;
        for (int r = 0; r < f.rows; r++)
            for (int c = 0; c < f.columns; c++) {
                int64_t hc = h[at(r, c)], vc = v[at(r, c)] - TimesOnGrid(hc, f.springConstant);
                for (int k = 1; k <= along; k++)
                    vc += RoundHalfEven(TimesOnGrid(h[at(r, c - k)] + h[at(r, c + k)] - 2 * hc, f.couplingConstant), k);
                v[at(r, c)] = vc;
            }
        for (int c = 0; c < f.columns; c++)
            for (int r = 0; r < f.rows; r++) {
                int64_t hc = h[at(r, c)], vc = v[at(r, c)] - TimesOnGrid(hc, f.springConstant);
                for (int k = 1; k <= across; k++)
                    vc += RoundHalfEven(TimesOnGrid(h[at(r - k, c)] + h[at(r + k, c)] - 2 * hc, f.couplingConstant),
                                        2 * k);
                v[at(r, c)] = vc;
            }
        for (int i = 0; i < n; i++) {
            v[i] = TimesOnGrid(v[i], f.damping);
            h[i] += v[i];
            moved += v[i] != 0 || v[i] != before[i];
        }
        StepField();
        ASSERT_FALSE(f.stepSkipped);
        ASSERT_FALSE(f.stepAtRest) << "step " << step;
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(Units(f.velocities[i]), v[i]) << "step " << step << ", mass " << i;
            ASSERT_EQ(Units(f.heights[i]), h[i]) << "step " << step << ", mass " << i;
        }
    }
    EXPECT_GT(moved, 60 * n / 2);
}
