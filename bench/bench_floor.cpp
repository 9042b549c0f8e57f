// How near the toy's frame comes to what it cannot avoid: the frame of
// bench_frame's moving scene beside its floor, the stores-only bound (every
// visible pixel stored once, with streaming stores, plus the multiply's
// read-modify-write on the pixels it darkens) plus the bare edge walk: the
// frame's own edges, captured from one frame, walked by the rasterizer's own
// walk (vector/edge_walk.h) with a sink that only counts the cells.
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
#include "vector/edge_walk.h"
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
// the closing edges are noted here the same way, the pen then at the start,
// so that the closing AddEdgeTo (a call between the rasterizer's files, so
// wrapped too) is not noted again.
static void CloseCapturedSubpath() {
    if (subpathOpen && (penX != startX || penY != startY)) capturedEdges.push_back({penX, penY, startX, startY});
    penX = startX;
    penY = startY;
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

// The edge walk's sink that stores nothing: it counts the cells the walk
// hands it as the rasterizer's store sink would keep them (empty ones left
// out), so that nothing the walk computes is left out either.
struct CountCells {
    uint64_t cells = 0;
    void Store(int32_t, int32_t, int32_t cover, int32_t area) { cells += (cover | area) != 0; }
    struct RowRun {};
    bool StartRowRun(RowRun&, int32_t, int32_t, int32_t, int32_t) { return true; }
    void AddToRowRun(RowRun&, int32_t, int32_t delta) { cells += delta != 0; }
    void EndRowRun(RowRun&) {}
    struct ColumnRun {};
    bool StartColumnRun(ColumnRun&, int32_t, int32_t, int32_t) { return true; }
    void AddToColumnRun(ColumnRun&, int32_t, int32_t, int32_t, int32_t) { cells++; }
    void EndColumnRun(ColumnRun&) {}
};

// The rasterizer's own walk over the captured edges, the last cell counted
// as the sweep's FinishCells would store it.
__attribute__((noinline)) static uint64_t BareWalk(const std::vector<Edge>& edges) {
    EdgeWalk w;
    CountCells sink;
    for (const Edge& e : edges) RenderEdge(w, sink, e.x1, e.y1, e.x2, e.y2);
    sink.Store(w.current.column, w.current.row, w.current.cover, w.current.area);
    return sink.cells;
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
    uint64_t walked = 0;
    for (auto _ : state) {
        walked = BareWalk(capturedEdges);
        benchmark::DoNotOptimize(walked);
    }
    state.counters["cells"] = (double)capturedCells;
    state.counters["walked"] = (double)walked;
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
