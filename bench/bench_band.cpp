// The toy's band: a wavy top edge of 241 points across 1920 pixels, closed 210
// pixels below the rest line, filled into a 1920 x 1080 canvas, beside cairo
// filling the same path (image surface, even-odd, default antialiasing).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <math.h>
#include <vector>
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "vector/path.h"

static const int WIDTH = 1920, HEIGHT = 1080;
static const int COLUMNS = 241;
static const float REST_Y = 500.0f;

// Argument 1: a rippling string (about 3500 cells to sort); 0: the flat
// field the toy starts with (cells only down the two sides).
static std::vector<float> WaveHeights(int rippling) {
    std::vector<float> d;
    for (int c = 0; c < COLUMNS; c++)
        d.push_back(rippling ? 24.0f * sinf(c * 0.21f) + 9.0f * sinf(c * 0.77f + 1.0f) : 0.0f);
    return d;
}

static void BM_BandUndarel(benchmark::State& state) {
    ResetFakePlatform();  // the test platform layer stands in for Windows
    MakeTestCanvas(WIDTH, HEIGHT, 0xFF000000u);
    std::vector<float> d = WaveHeights((int)state.range(0));
    for (auto _ : state) {
        PathMoveTo(0, REST_Y - d[0]);
        for (int c = 1; c < COLUMNS; c++) PathLineTo(8.0f * c, REST_Y - d[c]);
        PathLineTo(8.0f * (COLUMNS - 1), REST_Y + 210);
        PathLineTo(0, REST_Y + 210);
        PathFill(0xFF0A8CE9u, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BandUndarel)->Arg(1)->Arg(0);

// Cairo's pixel centres lie at half-integers: the same shape is offset by 0.5.
// Argument 2: cairo's antialiasing, 0 the default (exact area coverage, as
// here), 1 CAIRO_ANTIALIAS_FAST (its faster, coarser rasterizer).
static void BM_BandCairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, state.range(1) ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_source_rgb(cr, 0x0A / 255.0, 0x8C / 255.0, 0xE9 / 255.0);
    std::vector<float> d = WaveHeights((int)state.range(0));
    for (auto _ : state) {
        cairo_move_to(cr, 0.5, REST_Y - d[0] + 0.5);
        for (int c = 1; c < COLUMNS; c++) cairo_line_to(cr, 8.0 * c + 0.5, REST_Y - d[c] + 0.5);
        cairo_line_to(cr, 8.0 * (COLUMNS - 1) + 0.5, REST_Y + 210.5);
        cairo_line_to(cr, 0.5, REST_Y + 210.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BandCairo)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1});

BENCHMARK_MAIN();
