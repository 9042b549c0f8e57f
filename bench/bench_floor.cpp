// How near the toy's frame comes to what it cannot avoid: the frame of
// bench_frame's moving scene beside its floor, the stores-only bound (every
// visible pixel stored once, with streaming stores, plus the multiply's
// read-modify-write on the pixels it darkens) plus the bare arithmetic of the
// edge walk: the frame's own edges, captured from one frame, walked with the
// walk's integer steps (the cut to the viewport rows, the floor divisions,
// the remainder steps of every row and row segment) and storing nothing.
// After the benchmarks it prints the floor and the frame's ratio to it.
//
// The edges are captured by wrapping the rasterizer's entry points at link
// time (-Wl,--wrap, bench/CMakeLists.txt), so the product code carries no hook.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <map>
#include <string>
#include <vector>
#include "bench/moving_scene.h"
#include "vector/rasterizer.h"

// ---- capture -------------------------------------------------------------

struct Edge {
    int32_t x1, y1, x2, y2;
};

static bool capturing = false;
static std::vector<Edge> capturedEdges;
static int64_t capturedCells = 0;
static int32_t penX, penY, startX, startY;
static bool subpathOpen = false;

extern "C" {
void __real__Z12BeginSubpathR17PolygonRasterizerii(PolygonRasterizer& r, int32_t x, int32_t y);
void __real__Z9AddEdgeToR17PolygonRasterizerii(PolygonRasterizer& r, int32_t x, int32_t y);
void __real__Z10SweepCellsR17PolygonRasterizerjRK15CoverageWriters(PolygonRasterizer& r, Argb colour,
                                                                   const CoverageWriters& writers);

// The rasterizer closes a subpath itself (at the next subpath or the sweep):
// the closing edges are noted here the same way.
static void CloseCapturedSubpath() {
    if (subpathOpen && (penX != startX || penY != startY)) capturedEdges.push_back({penX, penY, startX, startY});
    subpathOpen = false;
}

void __wrap__Z12BeginSubpathR17PolygonRasterizerii(PolygonRasterizer& r, int32_t x, int32_t y) {
    if (capturing) {
        CloseCapturedSubpath();
        penX = startX = x;
        penY = startY = y;
    }
    __real__Z12BeginSubpathR17PolygonRasterizerii(r, x, y);
}

void __wrap__Z9AddEdgeToR17PolygonRasterizerii(PolygonRasterizer& r, int32_t x, int32_t y) {
    if (capturing && (x != penX || y != penY)) {
        capturedEdges.push_back({penX, penY, x, y});
        penX = x;
        penY = y;
        subpathOpen = true;
    }
    __real__Z9AddEdgeToR17PolygonRasterizerii(r, x, y);
}

void __wrap__Z10SweepCellsR17PolygonRasterizerjRK15CoverageWriters(PolygonRasterizer& r, Argb colour,
                                                                   const CoverageWriters& writers) {
    if (capturing) CloseCapturedSubpath();
    __real__Z10SweepCellsR17PolygonRasterizerjRK15CoverageWriters(r, colour, writers);
    if (capturing) capturedCells += r.cellCount;
}
}

// ---- the bare walk -------------------------------------------------------

// The walk's steps, with every cell it would store or add to folded into one
// sum instead (so that nothing is stored and nothing is left out).
struct BareWalk {
    uint32_t sum = 0;
    void Cell(int32_t column, int32_t row, int32_t cover, int32_t area) {
        sum += (uint32_t)(column ^ row) + (uint32_t)cover + (uint32_t)area;
    }
};

static inline int32_t FloorDivide(int32_t value, int32_t divisor, int32_t* remainder) {
    int32_t quotient = value / divisor;
    int32_t rest = value % divisor;
    if (rest < 0) {
        quotient--;
        rest += divisor;
    }
    *remainder = rest;
    return quotient;
}

static inline void BareRowSegment(BareWalk& w, int32_t row, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t c1 = x1 >> 8, c2 = x2 >> 8;
    int32_t fx1 = x1 & 255, fx2 = x2 & 255;
    if (y1 == y2) {
        w.Cell(c2, row, 0, 0);
        return;
    }
    int32_t dy = y2 - y1;
    if (c1 == c2) {
        w.Cell(c1, row, dy, (fx1 + fx2) * dy);
        return;
    }
    int32_t p, first, step, dx;
    if (x2 >= x1) {
        p = (256 - fx1) * dy;
        first = 256;
        step = 1;
        dx = x2 - x1;
    } else {
        p = fx1 * dy;
        first = 0;
        step = -1;
        dx = x1 - x2;
    }
    int32_t mod;
    int32_t delta = FloorDivide(p, dx, &mod);
    w.Cell(c1, row, delta, (fx1 + first) * delta);
    c1 += step;
    y1 += delta;
    if (c1 != c2) {
        int32_t rem;
        int32_t lift = FloorDivide(256 * (y2 - y1 + delta), dx, &rem);
        mod -= dx;
        while (c1 != c2) {  // without branches, as the walk steps
            mod += rem;
            int32_t carry = (int32_t)((uint32_t)~mod >> 31);
            mod -= dx & -carry;
            delta = lift + carry;
            w.Cell(c1, row, delta, 256 * delta);
            y1 += delta;
            c1 += step;
        }
    }
    w.Cell(c2, row, y2 - y1, (fx2 + 256 - first) * (y2 - y1));
}

static inline void BareEdge(BareWalk& w, int32_t h, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int swapped = y1 > y2;
    int32_t xa = swapped ? x2 : x1, ya = swapped ? y2 : y1;
    int32_t xb = swapped ? x1 : x2, yb = swapped ? y1 : y2;
    if (yb < 0 || ya >= h) return;
    if (ya < -1) {
        xa = xb + (int32_t)((int64_t)(xa - xb) * (yb + 1) / (yb - ya));
        ya = -1;
    }
    if (yb > h) {
        xb = xa + (int32_t)((int64_t)(xb - xa) * (h - ya) / (yb - ya));
        yb = h;
    }
    if (swapped) {
        x1 = xb; y1 = yb; x2 = xa; y2 = ya;
    } else {
        x1 = xa; y1 = ya; x2 = xb; y2 = yb;
    }
    int32_t row1 = y1 >> 8, row2 = y2 >> 8;
    int32_t fy1 = y1 & 255, fy2 = y2 & 255;
    int32_t dx = x2 - x1, dy = y2 - y1;
    if (row1 == row2) {
        BareRowSegment(w, row1, x1, fy1, x2, fy2);
        return;
    }
    if (dx == 0) {
        int32_t column = x1 >> 8;
        int32_t twoFx = 2 * (x1 - column * 256);
        int32_t first = dy >= 0 ? 256 : 0, step = dy >= 0 ? 1 : -1;
        w.Cell(column, row1, first - fy1, twoFx * (first - fy1));
        int32_t fullCover = 2 * first - 256;
        for (row1 += step; row1 != row2; row1 += step) w.Cell(column, row1, fullCover, twoFx * fullCover);
        w.Cell(column, row2, fy2 - 256 + first, twoFx * (fy2 - 256 + first));
        return;
    }
    int32_t p, first, step;
    if (dy >= 0) {
        p = (256 - fy1) * dx;
        first = 256;
        step = 1;
    } else {
        p = fy1 * dx;
        first = 0;
        step = -1;
        dy = -dy;
    }
    int32_t mod;
    int32_t delta = FloorDivide(p, dy, &mod);
    int32_t xFrom = x1 + delta;
    BareRowSegment(w, row1, x1, fy1, xFrom, first);
    row1 += step;
    if (row1 != row2) {
        int32_t rem;
        int32_t lift = FloorDivide(256 * dx, dy, &rem);
        mod -= dy;
        while (row1 != row2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= dy;
                delta++;
            }
            int32_t xTo = xFrom + delta;
            BareRowSegment(w, row1, xFrom, 256 - first, xTo, first);
            row1 += step;
            xFrom = xTo;
        }
    }
    BareRowSegment(w, row1, xFrom, 256 - first, x2, fy2);
}

// ---- the scene -----------------------------------------------------------

static void SetUpMovingToy(int width, int height) {
    SetUpToy(width, height);
    WarmUp(width, height);
}

static void BM_Frame(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpMovingToy(width, height);
    int frame = WARM_UP_FRAMES;
    for (auto _ : state) {
        MovePointer(frame++, width, height);
        ToyFrame();
        benchmark::ClobberMemory();
    }
}

// The bare walk over the edges of the frame after the warm-up.
static void BM_BareWalk(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpMovingToy(width, height);
    capturedEdges.clear();
    capturedCells = 0;
    capturing = true;
    MovePointer(WARM_UP_FRAMES, width, height);
    ToyFrame();
    capturing = false;
    const int32_t h = canvas.viewHeight * 256;
    uint32_t sum = 0;
    for (auto _ : state) {
        BareWalk w;
        for (const Edge& e : capturedEdges) BareEdge(w, h, e.x1, e.y1, e.x2, e.y2);
        sum += w.sum;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cells"] = (double)capturedCells;
    state.counters["edges"] = (double)capturedEdges.size();
    state.counters["ns_per_cell"] = benchmark::Counter((double)capturedCells, benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}

// As bench_frame's bound: every visible pixel stored once with streaming
// stores, and the multiply on as many pixels as the toy's rule darkens.
static void BM_StoresOnly(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpMovingToy(width, height);
    const int64_t darkened = CountDarkenedPixels(width, height);
    for (auto _ : state) {
        StoreFrameBound(width, height, darkened);
        benchmark::ClobberMemory();
    }
    state.counters["darkened"] = (double)darkened;
}

#define SIZES Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Frame)->SIZES;
BENCHMARK(BM_StoresOnly)->SIZES;
BENCHMARK(BM_BareWalk)->SIZES;

// Collects each benchmark's time per iteration for the summary: the median
// of its repetitions when there are several.
class FloorReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::map<std::string, bool> fromMedian;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            const double t = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ms[name] = t;
                fromMedian[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !fromMedian[name]) {
                ms[name] = t;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"1920/1080", "3840/2160"}) {
        std::string s(size);
        auto get = [&](const char* name) {
            auto it = reporter.ms.find(std::string(name) + "/" + s);
            return it == reporter.ms.end() ? -1.0 : it->second;
        };
        double frame = get("BM_Frame"), stores = get("BM_StoresOnly"), walk = get("BM_BareWalk");
        if (frame < 0 || stores < 0 || walk < 0) continue;
        printf("%s: floor %.3f ms (stores %.3f + bare walk %.3f), frame %.3f ms = %.2f x the floor\n", size,
               stores + walk, stores, walk, frame, frame / (stores + walk));
    }
    benchmark::Shutdown();
    return 0;
}
