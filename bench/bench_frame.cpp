// One whole frame of the toy (controls, brush, field, multiply where it
// shows, bands cut where the next band hides them, dots) with the field kept
// moving, beside what such a frame cannot avoid on this machine, measured in
// the same run: every visible pixel stored once and the multiply on the pixels
// that need it. And the anchors' scene, like for like: a still sine field with
// every band drawn to its full depth, by Undarel's primitives and by cairo
// (image surface, even-odd, anti-aliased), each with its multiply pass and
// without it.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <math.h>
#include <sys/resource.h>
#include "bench/moving_scene.h"
#include "bench/still_scene.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "vector/path.h"

// The CPU time of every thread of the process so far, in milliseconds.
static double ProcessCpuMs() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// Arguments: width, height, threads (the frame's stripes; the field's step
// stays on the calling thread). "cpu_ms": the CPU time of all the threads a
// frame.
static void BM_ToyFrame(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpToy(width, height);
    StartFrameWorkers((int)state.range(2));
    splitFramePixels = 0;
    WarmUp(width, height);
    int frame = WARM_UP_FRAMES;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        MovePointer(frame++, width, height);
        ToyFrame();
        benchmark::ClobberMemory();
    }
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / (double)state.iterations();
    state.SetItemsProcessed(state.iterations());
    StopFrameWorkers();
    splitFramePixels = SPLIT_FRAME_PIXELS;
}

// The brush held still in the middle of the screen, as a person holds it: the
// strings near it move, the others stand. With the rest record (as the program
// runs) a frame draws only the rows that may have changed; without it, the
// whole picture. "rows" counts the rows a frame copies to the window.
static void BM_ToyFrameBrushHeld(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpToy(width, height);
    if (state.range(2)) AllocateRestRecord();
    inputState.mouseX = width / 2;
    inputState.mouseY = height / 2;
    for (int frame = 0; frame < WARM_UP_FRAMES; frame++) ToyFrame();
    int64_t rows = 0;
    for (auto _ : state) {
        ToyFrame();
        benchmark::ClobberMemory();
        if (canvasUnchanged) continue;
        if (!changedViewRows) {
            rows += height;
            continue;
        }
        for (int y = 0; y < height; y++) rows += changedViewRows[y] != 0;
    }
    state.counters["rows"] = (double)rows / (double)state.iterations();
    state.SetItemsProcessed(state.iterations());
    FreeRestRecord();
}

// Arguments: width, height, 1 with the multiply pass.
static void BM_StillSceneUndarel(benchmark::State& state) {
    SetUpStillScene((int)state.range(0), (int)state.range(1));
    for (auto _ : state) {
        UndarelStillScene((int)state.range(2), 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same scene through cairo: the multiply, the top band, the bands as
// even-odd anti-aliased fills and the dots as arcs. Cairo's pixel centres lie
// at half-integers: every shape is offset by 0.5.
static void CairoStillScene(cairo_t* cr, int width, int multiply) {
    const WaveField& f = waveField;
    if (multiply) {
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        cairo_set_source_rgb(cr, 0x78 / 255.0, 0x78 / 255.0, 0x78 / 255.0);
        cairo_paint(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    auto source = [&](Argb c) {
        cairo_set_source_rgb(cr, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    };
    source(f.rowColors[0]);
    cairo_rectangle(cr, 0, 0, width, BAND_DEPTH + 1);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (int r = 0; r < f.rows; r++) {
        const float* h = f.heights + r * f.columns;
        double restY = f.topRowY + ROW_SPACING * r + 0.5;
        for (int c = 0; c < f.columns; c++) {
            double d = HEIGHT_SCALE * h[c];
            if (d < ROW_SPACING - BAND_DEPTH) d = ROW_SPACING - BAND_DEPTH;
            if (c == 0)
                cairo_move_to(cr, 0.5, restY - d);
            else
                cairo_line_to(cr, COLUMN_SPACING * c + 0.5, restY - d);
        }
        cairo_line_to(cr, COLUMN_SPACING * (f.columns - 1) + 0.5, restY + BAND_DEPTH);
        cairo_line_to(cr, 0.5, restY + BAND_DEPTH);
        cairo_close_path(cr);
        source(f.rowColors[r + 1]);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (int c = 0; c < f.columns; c++) {
            double d = HEIGHT_SCALE * h[c];
            cairo_new_sub_path(cr);
            cairo_arc(cr, COLUMN_SPACING * c + 0.5, floor(restY - d) + 0.5, fabs(d * 0.01) + 0.5, 0, 2 * M_PI);
        }
        cairo_fill(cr);
    }
}

static void BM_StillSceneCairo(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpStillScene(width, height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (auto _ : state) {
        CairoStillScene(cr, width, (int)state.range(2));
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// What a frame of BM_ToyFrame's scene cannot avoid: every visible pixel
// stored once, with streaming stores (past the caches, the cheapest way to
// write memory here), and the multiply's read-modify-write on as many pixels
// as the toy's rule darkens in that scene, counted here from the rule itself.
static void BM_FrameBound(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpToy(width, height);
    WarmUp(width, height);
    const int64_t darkened = CountDarkenedPixels(width, height);
    for (auto _ : state) {
        StoreFrameBound(width, height, darkened);
        benchmark::ClobberMemory();
    }
    state.counters["darkened"] = (double)darkened;
    state.SetItemsProcessed(state.iterations());
}

#define SIZES Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
static void FrameSizesAndThreads(benchmark::internal::Benchmark* b) {
    const int sizes[][2] = {{1920, 1080}, {3840, 2160}, {5120, 2880}, {7680, 4320}};
    for (const auto& size : sizes)
        for (int threads : {1, 2, 4}) b->Args({size[0], size[1], threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ToyFrame)->Apply(FrameSizesAndThreads);
BENCHMARK(BM_FrameBound)->SIZES;
BENCHMARK(BM_ToyFrameBrushHeld)
    ->Args({1920, 1080, 1})->Args({1920, 1080, 0})->Args({3840, 2160, 1})->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond);
#define STILL_SIZES \
    Args({1920, 1080, 1})->Args({1920, 1080, 0})->Args({3840, 2160, 1})->Args({3840, 2160, 0})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_StillSceneUndarel)->STILL_SIZES;
BENCHMARK(BM_StillSceneCairo)->STILL_SIZES;
BENCHMARK_MAIN();
