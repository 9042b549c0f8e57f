#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <random>
#include <set>
#include <string.h>
#include <math.h>
#include <memory>
#include <thread>
#include <tuple>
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
#include "vector/rasterizer_internal.h"

static const Argb BACKGROUND = 0xFF102030u;
static const Argb COLOUR = 0xFF80C0E0u;

class PolygonFill : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakePlatform();
        MakeTestCanvas(64, 48, BACKGROUND);
    }
    void TearDown() override {
        RemoveRecorders();
        ResetCoverageWriters();
        EXPECT_TRUE(GuardsIntact());
    }
    void FillBoxes(const std::vector<Box>& boxes, int mode = BLEND_COPY) {
        InstallRecorders(mode);
        for (const Box& b : boxes) OutlineBox(b);
        PathFill(COLOUR, mode);
    }
};

TEST_F(PolygonFill, SquareHasQuarterCornersHalfBordersAndOneRunPerRowInside) {
    FillBoxes({{0, 0, 10, 10, 0}});
    std::vector<WriterCall> expected;
    for (int y = 0; y <= 10; y++) {
        bool edgeRow = y == 0 || y == 10;
        uint32_t side = edgeRow ? 39 : 85, middle = edgeRow ? 85 : 255;
        expected.push_back({1, 0, y, 1, side});
        expected.push_back({0, 1, y, 9, middle});
        expected.push_back({1, 10, y, 1, side});
    }
    EXPECT_EQ(writerCalls, expected);
    for (int y = 0; y < canvas.viewHeight; y++)
        for (int x = 0; x < canvas.viewWidth; x++) {
            Argb want = BACKGROUND;
            if (x <= 10 && y <= 10) {
                bool edgeX = x == 0 || x == 10, edgeY = y == 0 || y == 10;
                if (edgeX)
                    want = CopyPixelRule(BACKGROUND, COLOUR, edgeY ? 39 : 85);
                else
                    want = CopyRunRule(BACKGROUND, COLOUR, edgeY ? 85 : 255);
            }
            ASSERT_EQ(PixelAt(x, y), want) << x << ", " << y;
        }
}

// Even-odd: nested subpaths leave holes whatever their direction, overlaps
// stay unfilled, and pixels holding both levels get the exact area.
TEST_F(PolygonFill, EvenOddHolesAndOverlaps) {
    const std::vector<Box> cases[] = {
        {{0, 0, 20, 20, 0}, {5, 5, 15, 15, 0}},
        {{0, 0, 20, 20, 0}, {5, 5, 15, 15, 1}},
        {{0, 0, 10, 10, 0}, {5, 5, 15, 15, 0}},
        {{2, 2, 12, 30, 1}, {6.5f, 1, 20, 8.5f, 0}, {3, 20, 9, 25, 0}},
        {{0, 0, 10, 10, 0}, {0, 0, 10, 10, 1}},  // a shape and its twin cancel
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        MakeTestCanvas(64, 48, BACKGROUND);
        FillBoxes(cases[i]);
        EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage(cases[i], 64, 48))) << "case " << i;
    }
}

// Parts left of the viewport carry their cover into it; parts beyond any edge,
// however far, are cut without a trace outside.
TEST_F(PolygonFill, ShapesReachingPastTheViewportFillTheirVisiblePart) {
    SetViewport(6, 4, 45, 33);  // 40 x 30
    const Box cases[] = {
        {-5, 2, 5, 8, 0},          {-50000, 2, 5, 8, 1},    {3, -7, 9, 4, 0},
        {3, 5, 60, 9, 0},          {3, 5, 1e7f, 9.5f, 0},   {-1e9f, -1e9f, 1e9f, 6, 0},
        {-3e38f, 10, 3e38f, 12, 1}, {30, 20, 39.5f, 50, 0}, {-0.5f, -0.5f, 39.5f, 29.5f, 0},
    };
    for (const Box& b : cases) {
        MakeTestCanvas(64, 48, BACKGROUND);
        SetViewport(6, 4, 45, 33);
        FillBoxes({b});
        EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage({b}, 40, 30))) << b.left << " " << b.top << " " << b.right;
        EXPECT_EQ(ChangedOutsideViewport(BACKGROUND), 0);
    }
}

TEST_F(PolygonFill, ShapeCoveringTheViewportWritesEachOfItsPixelsOnce) {
    const Box cases[] = {{-3, -3, 60, 40, 0}, {-1e6f, -1e6f, 1e6f, 1e6f, 1}};
    for (const Box& b : cases) {
        MakeTestCanvas(64, 48, BACKGROUND);
        SetViewport(5, 3, 50, 30);
        FillBoxes({b});
        size_t written = 0;
        for (const WriterCall& c : writerCalls) written += (size_t)c.n;
        EXPECT_EQ(written, (size_t)(canvas.viewWidth * canvas.viewHeight));
        std::vector<int> map = CoverageMap();
        EXPECT_EQ(std::count(map.begin(), map.end(), 255), canvas.viewWidth * canvas.viewHeight);
        for (int y = 0; y < canvas.viewHeight; y++)
            for (int x = 0; x < canvas.viewWidth; x++) ASSERT_EQ(PixelAt(x, y), COLOUR) << x << ", " << y;
        EXPECT_EQ(ChangedOutsideViewport(BACKGROUND), 0);
    }
}

// Runs are packed with 12 bits of length: wider shapes must still fill whole,
// without a one-pixel piece (which would take the pixel writer).
TEST_F(PolygonFill, ShapesWiderThan4095PixelsFillWhole) {
    const Box cases[] = {{50, 1, 5050, 6, 0}, {-10, 1, 6000, 6, 0}, {0.5f, 1, 4096.5f, 6, 0},
                         {0.5f, 1, 4097.5f, 6, 0}, {0.5f, 1, 4095.5f, 6, 0}};
    for (const Box& b : cases) {
        MakeTestCanvas(5120, 8, BACKGROUND);
        FillBoxes({b});
        EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage({b}, 5120, 8))) << b.left << " " << b.right;
        for (const WriterCall& c : writerCalls) EXPECT_LE(c.n, 4095);
        int from = std::max(0, (int)b.left + 1), to = std::min(5119, (int)b.right - 1);
        for (int x = from; x <= to; x++) ASSERT_EQ(PixelAt(x, 3), COLOUR) << x;
        EXPECT_EQ(ChangedOutsideViewport(BACKGROUND), 0);
    }
}

// Star-shaped polygons are simple; a hole kept two pixels inside the outer
// ring never shares a pixel with it, so the exact reference applies.
struct RandomPolygon {
    std::vector<std::vector<float>> xs, ys;
};

static RandomPolygon MakeRandomPolygon(std::mt19937& rng, int width, int height, int far) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    RandomPolygon p;
    float cx = -8 + unit(rng) * (width + 16), cy = -8 + unit(rng) * (height + 16);
    float rMin = 1 + unit(rng) * 12, rMax = rMin + unit(rng) * 14;
    // Angles at most 81 degrees apart keep every chord of the outer ring at
    // least 0.76 rMin from the centre, so a hole within 0.7 rMin - 2 is clear.
    int rings = !far && rMin > 8 && unit(rng) < 0.6f ? 2 : 1;
    for (int r = 0; r < rings; r++) {
        int n = 8 + (int)(unit(rng) * 24);
        std::vector<float> angles;
        for (int k = 0; k < n; k++) angles.push_back((k + 0.9f * unit(rng)) * 6.2831853f / n);
        if (r == 1 && unit(rng) < 0.5f) std::reverse(angles.begin(), angles.end());
        std::vector<float> x, y;
        for (int k = 0; k < n; k++) {
            float radius = r == 0 ? rMin + unit(rng) * (rMax - rMin) : 0.5f + unit(rng) * (0.7f * rMin - 2.5f);
            if (r == 0 && far && k == 0) radius = far == 1 ? 3e4f : 5e7f;
            x.push_back(cx + radius * cosf(angles[k]));
            y.push_back(cy + radius * sinf(angles[k]));
        }
        p.xs.push_back(x);
        p.ys.push_back(y);
    }
    return p;
}

// Vertices where the fill places them; one far outside the exact range
// keeps its exact place, as the fill clips it in double precision.
static std::vector<RefRing> ReferenceRings(const RandomPolygon& p) {
    std::vector<RefRing> rings;
    for (size_t r = 0; r < p.xs.size(); r++) {
        RefRing ring;
        for (size_t k = 0; k < p.xs[r].size(); k++) {
            float x = p.xs[r][k], y = p.ys[r][k];
            bool inside = fabsf(x) <= PATH_EXACT_RANGE && fabsf(y) <= PATH_EXACT_RANGE;
            ring.push_back(inside ? RefPoint{QuantizedCoordinate(x), QuantizedCoordinate(y)} : RefPoint{x, y});
        }
        rings.push_back(ring);
    }
    return rings;
}

// The fill takes the floor of the signed area (which rounds up in magnitude
// for one orientation) and places row and column crossings at 1/256 floors, so
// a pixel may differ from the exact area by up to three steps; on average the
// difference stays well within one.
TEST_F(PolygonFill, GeometricCoverageFollowsTheExactArea) {
    const int W = 48, H = 40;
    std::mt19937 rng(20261218);
    IdentityGamma identity;  // observe the coverage before the curve
    int partial = 0;
    double totalError = 0;
    for (int trial = 0; trial < 300; trial++) {
        MakeTestCanvas(W, H, BACKGROUND);
        RandomPolygon p = MakeRandomPolygon(rng, W, H, trial % 10 == 9 ? 1 + trial / 10 % 2 : 0);
        if (trial % 2) {
            std::reverse(p.xs[0].begin(), p.xs[0].end());
            std::reverse(p.ys[0].begin(), p.ys[0].end());
        }
        InstallRecorders(BLEND_COPY);
        for (size_t r = 0; r < p.xs.size(); r++) {
            PathMoveTo(p.xs[r][0], p.ys[r][0]);
            for (size_t k = 1; k < p.xs[r].size(); k++) PathLineTo(p.xs[r][k], p.ys[r][k]);
        }
        PathFill(COLOUR, BLEND_COPY);
        std::vector<int> map = CoverageMap();
        std::vector<RefRing> rings = ReferenceRings(p);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                double exact = std::min(255.0, ExactCoverage(rings, x, y));
                int got = std::max(0, map[(size_t)y * W + x]);
                double error = fabs(got - exact);
                ASSERT_LT(error, 3.0) << "trial " << trial << " pixel " << x << ", " << y << " exact " << exact;
                if (exact > 0.5 && exact < 254.5) {
                    partial++;
                    totalError += error;
                }
            }
        RemoveRecorders();
    }
    EXPECT_GT(partial, 10000);
    EXPECT_LT(totalError / partial, 0.75);
}

// The cells reach the sweep in key order (row, then column), each stored cell
// exactly once.
TEST_F(PolygonFill, FinishCellsSortsEveryStoredCellByKey) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40 * 256, 90 * 256);
    auto fields = [](const Cell& c) { return std::make_tuple(c.key, c.column, c.row, c.cover, c.area); };
    for (int n : {1, 2, 9, 10, 11, 300, 5000}) {
        BeginSubpath(rasterizer, coord(rng), coord(rng));
        for (int i = 0; i < n; i++) AddEdgeTo(rasterizer, coord(rng), coord(rng));
        const Cell* sorted = FinishCells(rasterizer);
        ASSERT_NE(sorted, nullptr);
        uint32_t count = rasterizer.cellCount;
        std::multiset<std::tuple<int32_t, int16_t, int16_t, int32_t, int32_t>> stored, swept;
        for (uint32_t i = 0; i < count; i++) {
            stored.insert(fields(rasterizer.blockTable[i / CELLS_PER_BLOCK][i % CELLS_PER_BLOCK]));
            swept.insert(fields(sorted[i]));
            ASSERT_EQ(sorted[i].key, sorted[i].column + sorted[i].row * 65536);
            if (i) {
                ASSERT_LE(sorted[i - 1].key, sorted[i].key);
            }
        }
        EXPECT_EQ(sorted[count].key, SORTED_CELLS_END.key);
        EXPECT_EQ(swept, stored);
    }
}

// A polygon beyond 1024 blocks of cells loses the excess, nothing else: the
// next polygon starts with all blocks free again.
TEST_F(PolygonFill, CellsBeyondTheLimitAreDroppedAndTheNextPolygonIsWhole) {
    MakeTestCanvas(2048, 40, BACKGROUND);
    PathMoveTo(0, 0);
    for (int i = 0; i < 2200; i++) PathLineTo(i % 2 ? 2040.0f : 0.0f, i % 2 ? 35.0f : 0.5f + (i % 7));
    InstallRecorders(BLEND_COPY);
    PathFill(COLOUR, BLEND_COPY);
    EXPECT_EQ(rasterizer.blocksInUse, MAX_CELL_BLOCKS);
    EXPECT_EQ(rasterizer.cellCount, MAX_CELL_BLOCKS * CELLS_PER_BLOCK);
    EXPECT_EQ(ChangedOutsideViewport(BACKGROUND), 0);
    MakeTestCanvas(64, 48, BACKGROUND);
    FillBoxes({{0, 0, 10, 10, 0}});
    EXPECT_TRUE(SameCoverage(CoverageMap(), ExpectedBoxCoverage({{0, 0, 10, 10, 0}}, 64, 48)));
}

// A record narrowed to a stripe of rows draws exactly the whole fill's pixels
// there and nothing elsewhere, however the edges cross the stripe's borders:
// stripes drawn one after another give the whole picture, byte for byte. The
// polygons reach far past the viewport (their cut edges carry rounding that
// the stripes must reproduce), and the additive mode shows a pixel drawn twice.
TEST_F(PolygonFill, StripesOfRowsDrawExactlyTheWholeFill) {
    const int width = 90, height = 70;
    std::mt19937 rng(25);
    std::uniform_real_distribution<float> near(-20.0f, 110.0f), far(-16000.0f, 16000.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    auto snapshot = [&] { return std::vector<Argb>(canvas.pixels, canvas.pixels + width * height); };
    for (int polygon = 0; polygon < 300; polygon++) {
        std::vector<std::vector<std::pair<float, float>>> subpaths(1 + polygon % 3);
        for (auto& points : subpaths)
            for (int i = 0, n = 2 + pick(rng) * (polygon % 5 + 1); i < n; i++)
                points.push_back(pick(rng) == 0 ? std::make_pair(far(rng), far(rng))
                                                : std::make_pair(near(rng), near(rng) * 0.8f));
        auto fill = [&](int mode) {
            for (const auto& points : subpaths) {
                PathMoveTo(points[0].first, points[0].second);
                for (size_t i = 1; i < points.size(); i++) PathLineTo(points[i].first, points[i].second);
            }
            PathFill(0x40306090u, mode);
        };
        for (int mode : {BLEND_COPY, BLEND_ADD}) {
            MakeTestCanvas(width, height, BACKGROUND);
            fill(mode);
            const std::vector<Argb> whole = snapshot();
            std::vector<int> borders = {0, height};  // stripe k: rows borders[k] .. borders[k + 1] - 1
            for (int k = 0, n = 1 + polygon % 6; k < n; k++) borders.push_back(1 + (int)(rng() % (height - 1)));
            std::sort(borders.begin(), borders.end());
            MakeTestCanvas(width, height, BACKGROUND);
            for (size_t k = 0; k + 1 < borders.size(); k++) {
                rasterizer.firstRow = borders[k];
                rasterizer.lastRow = borders[k + 1] - 1;
                fill(mode);
            }
            rasterizer.firstRow = PolygonRasterizer{}.firstRow;
            rasterizer.lastRow = PolygonRasterizer{}.lastRow;
            ASSERT_TRUE(snapshot() == whole) << "polygon " << polygon << ", mode " << mode;
        }
    }
}

// A path recorded once and filled from its record by stripes of rows (each
// with its rasterizer rows and row clip) draws what the path draws filled
// whole: with long vertical edges that cross the stripes' borders, runs of
// edges wholly above or below a stripe, points far outside the exact range,
// and two fills in one record.
TEST_F(PolygonFill, RecordedPathsFilledInStripesDrawTheWholeFill) {
    const int width = 90, height = 120;
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> near(-20.0f, 140.0f), far(-40000.0f, 40000.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    auto snapshot = [&] { return std::vector<Argb>(canvas.pixels, canvas.pixels + width * height); };
    PathRecord record;
    ASSERT_TRUE(AllocatePathRecord(record, 4096));
    for (int polygon = 0; polygon < 300; polygon++) {
        // Each fill: subpaths of a wave-like run of many points, a vertical
        // drop, a walk back, and now and then a far point.
        std::vector<std::vector<std::pair<float, float>>> fills[2];
        for (auto& subpaths : fills) {
            subpaths.resize(1 + polygon / 2 % 2);
            for (auto& points : subpaths) {
                const float x0 = near(rng), top = near(rng), depth = near(rng) + 20.0f;
                const int n = 2 + pick(rng) * (polygon % 7 + 1);
                for (int i = 0; i < n; i++)
                    points.push_back(pick(rng) == 0 && polygon % 4 == 3
                                         ? std::make_pair(far(rng), far(rng))
                                         : std::make_pair(x0 + 1.7f * i, top + 6.0f * sinf(0.3f * i + polygon)));
                points.push_back({points.back().first, top + depth});  // vertical
                points.push_back({x0, top + depth});
            }
        }
        auto build = [&](PathFiller& f) {
            for (int k = 0; k < 2; k++) {
                for (const auto& points : fills[k]) {
                    PathMoveTo(f, points[0].first, points[0].second);
                    for (size_t i = 1; i < points.size(); i++) PathLineTo(f, points[i].first, points[i].second);
                }
                PathFill(f, k ? 0x40306090u : 0xC0A05020u, polygon % 2 ? BLEND_ADD : BLEND_ALPHA);
            }
        };
        MakeTestCanvas(width, height, BACKGROUND);
        build(pathFiller);
        const std::vector<Argb> whole = snapshot();
        ClearPathRecord(record);
        pathFiller.record = &record;
        build(pathFiller);
        pathFiller.record = nullptr;
        ASSERT_FALSE(record.full);
        std::vector<int> borders = {0, height};  // stripe k: rows borders[k] .. borders[k + 1] - 1
        for (int k = 0, n = 1 + polygon % 9; k < n; k++) borders.push_back(1 + (int)(rng() % (height - 1)));
        std::sort(borders.begin(), borders.end());
        MakeTestCanvas(width, height, BACKGROUND);
        for (size_t k = 0; k + 1 < borders.size(); k++) {
            if (borders[k] == borders[k + 1]) continue;
            rasterizer.firstRow = borders[k];
            rasterizer.lastRow = borders[k + 1] - 1;
            SetRowClip(borders[k], borders[k + 1] - 1, nullptr);
            FillRecordedPath(pathFiller, record);
        }
        ClearRowClip();
        rasterizer.firstRow = PolygonRasterizer{}.firstRow;
        rasterizer.lastRow = PolygonRasterizer{}.lastRow;
        ASSERT_TRUE(snapshot() == whole) << "polygon " << polygon;
    }
    FreePathRecord(record);
}

// A path that does not fit its record marks it full, and a full record fills
// nothing: its caller builds the path the ordinary way.
TEST_F(PolygonFill, PathsBeyondTheRecordMarkItFull) {
    struct Case {
        const char* name;
        int32_t points;  // the record's room
        int subpaths, perSubpath;
    } cases[] = {
        {"too many points", 16, 1, 20},
        {"too many subpaths", 4096, MAX_RECORDED_SUBPATHS + 1, 3},
        {"just fits", 12, 3, 4},
    };
    for (const Case& c : cases) {
        PathRecord record;
        ASSERT_TRUE(AllocatePathRecord(record, c.points));
        pathFiller.record = &record;
        for (int k = 0; k < c.subpaths; k++) {
            PathMoveTo(4.0f + 8 * k, 4.0f);
            for (int i = 1; i < c.perSubpath; i++) PathLineTo(4.0f + 8 * k + 5.0f * (i % 2), 4.0f + 6.0f * i);
        }
        PathFill(COLOUR, BLEND_COPY);
        pathFiller.record = nullptr;
        const bool fits = c.points >= c.subpaths * c.perSubpath && c.subpaths <= MAX_RECORDED_SUBPATHS;
        EXPECT_EQ(record.full, fits ? 0 : 1) << c.name;
        MakeTestCanvas(64, 48, BACKGROUND);
        FillRecordedPath(pathFiller, record);
        bool drawn = false;
        for (int i = 0; i < 64 * 48; i++) drawn |= canvas.pixels[i] != BACKGROUND;
        EXPECT_EQ(drawn, fits) << c.name;
        FreePathRecord(record);
    }
}

// Fillers of their own on threads of their own, each filling its stripe of
// rows at the same time, draw the picture that one filler draws alone.
TEST_F(PolygonFill, FillersOnThreadsDrawTheirStripesAtOnce) {
    const int width = 200, height = 150, threads = 4;
    auto band = [](PathFiller& f, int k) {
        PathMoveTo(f, -3.0f, 20.0f + 3 * k);
        for (int c = 0; c <= 50; c++) PathLineTo(f, 4.0f * c, 40.0f + k + 25.0f * sinf(c * 0.4f + k));
        PathLineTo(f, 205.0f, 140.0f - k);
        PathLineTo(f, -3.0f, 130.0f);
        PathFill(f, 0x80C08040u + (uint32_t)k, k % 2 ? BLEND_ADD : BLEND_ALPHA);
    };
    MakeTestCanvas(width, height, BACKGROUND);
    for (int k = 0; k < 6; k++) band(pathFiller, k);
    const std::vector<Argb> whole(canvas.pixels, canvas.pixels + width * height);
    MakeTestCanvas(width, height, BACKGROUND);
    std::vector<std::unique_ptr<PolygonRasterizer>> records;
    std::vector<CoverageWriters> writers(threads);
    std::vector<PathFiller> fillers;
    for (int t = 0; t < threads; t++) {
        records.push_back(std::make_unique<PolygonRasterizer>());
        records[t]->firstRow = t * height / threads;
        records[t]->lastRow = (t + 1) * height / threads - 1;
        fillers.push_back(PathFiller{records[t].get(), &writers[t]});
    }
    std::vector<std::thread> running;
    for (int t = 0; t < threads; t++)
        running.emplace_back([&, t] {
            ClearRowClip();  // each thread has a row clip of its own, empty until set
            for (int k = 0; k < 6; k++) band(fillers[t], k);
        });
    for (std::thread& t : running) t.join();
    for (PathFiller& f : fillers) FreePathBuffers(f);
    EXPECT_TRUE(std::vector<Argb>(canvas.pixels, canvas.pixels + width * height) == whole);
}

// Runs in a fresh process whose n-th counted allocation is refused: after the
// canvas's row table come the point array, the block table, the first block,
// and the sorted cells, in the order a first fill asks for them. The fill must report "Out of memory"
// once, draw nothing of that polygon, and leave the next polygon whole.
static int FillAfterRefusal() {
    ResetFakePlatform();
    MakeTestCanvas(64, 48, BACKGROUND);
    OutlineBox({0, 0, 10, 10, 0});
    PathFill(COLOUR, BLEND_COPY);
    int problems = 0;
    if (fakePlatform.runtimeErrors != 1 || fakePlatform.lastRuntimeError != L"Out of memory") problems |= 1;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++)
            if (PixelAt(x, y) != BACKGROUND) problems |= 2;
    OutlineBox({0, 0, 10, 10, 0});
    PathFill(COLOUR, BLEND_COPY);
    if (PixelAt(5, 5) != COLOUR || PixelAt(0, 0) != CopyPixelRule(BACKGROUND, COLOUR, 39) ||
        PixelAt(11, 5) != BACKGROUND)
        problems |= 4;
    if (fakePlatform.runtimeErrors != 1 || !GuardsIntact()) problems |= 8;
    return problems;
}

TEST(PolygonFillMemory, EachRefusedArrayLosesOnlyItsPolygon) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static char setting[64];
    for (int n = 1; n <= 4; n++) {
        snprintf(setting, sizeof setting, "UNDAREL_FAIL_ALLOC=%d", n + 1);
        putenv(setting);
        EXPECT_EXIT(exit(FillAfterRefusal()), ::testing::ExitedWithCode(0), "refused") << "allocation " << n;
    }
    static char cleared[] = "UNDAREL_FAIL_ALLOC=0";
    putenv(cleared);
}
