// Discs across a full-HD canvas: one disc every 8 pixels in both directions
// (32 400 discs), as the toy's dots and the dot matrices draw them, with cairo
// filling the same discs (cairo_arc + cairo_fill per disc, default antialias)
// on an ARGB32 image surface in the same run. Items are discs.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <math.h>
#include <stdint.h>
#include <vector>
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"

const int WIDTH = 1920, HEIGHT = 1080, GRID = 8;

struct Dot {
    int32_t x, y;
    float r;
};

// Radii spread evenly over [low, high] across the grid, in a scattered order.
static std::vector<Dot> Grid(float low, float high) {
    std::vector<Dot> dots;
    int k = 0;
    for (int y = GRID / 2; y < HEIGHT; y += GRID)
        for (int x = GRID / 2; x < WIDTH; x += GRID, k++) {
            float f = (float)((k * 37) % 64) / 63.0f;
            dots.push_back({x, y, low + (high - low) * f});
        }
    return dots;
}

static void Prepare() {
    static bool done = false;
    if (done) return;
    ResetFakePlatform();
    MakeTestCanvas(WIDTH, HEIGHT, 0xFF203040u);
    done = true;
}

static void Undarel(benchmark::State& state, float low, float high, int32_t mode, Argb colour) {
    Prepare();
    std::vector<Dot> dots = Grid(low, high);
    for (auto _ : state) {
        for (const Dot& d : dots) DrawDisc(d.x, d.y, d.r, colour, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)dots.size());
}

// cairo's y axis also points down; pixel (x, y) has its centre at (x + 0.5, y + 0.5).
static void Cairo(benchmark::State& state, float low, float high, cairo_operator_t op, double alpha) {
    std::vector<Dot> dots = Grid(low, high);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.125, 0.19, 0.25);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, alpha);
    cairo_set_operator(cr, op);
    for (auto _ : state) {
        for (const Dot& d : dots) {
            cairo_arc(cr, d.x + 0.5, d.y + 0.5, d.r, 0.0, 2.0 * M_PI);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)dots.size());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// cairo at its best: all discs as subpaths of one path and a single fill (the
// same picture while the discs do not overlap, as with radii up to 2).
static void CairoOnePath(benchmark::State& state, float low, float high) {
    std::vector<Dot> dots = Grid(low, high);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    for (auto _ : state) {
        for (const Dot& d : dots) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, d.x + 0.5, d.y + 0.5, d.r, 0.0, 2.0 * M_PI);
        }
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)dots.size());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The toy's dots: radius 0.5 to 2, opaque white.
BENCHMARK_CAPTURE(Undarel, Dots_r0_5to2_COPY, 0.5f, 2.0f, BLEND_COPY, 0xFFFFFFFFu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cairo, Dots_r0_5to2_OVER, 0.5f, 2.0f, CAIRO_OPERATOR_OVER, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CairoOnePath, Dots_r0_5to2_OVER, 0.5f, 2.0f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Undarel, Dots_r0_5to2_ADD, 0.5f, 2.0f, BLEND_ADD, 0xFF404040u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cairo, Dots_r0_5to2_ADD, 0.5f, 2.0f, CAIRO_OPERATOR_ADD, 0.25)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Undarel, Dots_r0_5to2_ALPHA, 0.5f, 2.0f, BLEND_ALPHA, 0x80FFFFFFu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cairo, Dots_r0_5to2_OVER_half, 0.5f, 2.0f, CAIRO_OPERATOR_OVER, 0.5)->Unit(benchmark::kMicrosecond);
// Larger dots, radius 3 to 6.
BENCHMARK_CAPTURE(Undarel, Dots_r3to6_COPY, 3.0f, 6.0f, BLEND_COPY, 0xFFFFFFFFu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cairo, Dots_r3to6_OVER, 3.0f, 6.0f, CAIRO_OPERATOR_OVER, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Undarel, Dots_r3to6_MUL, 3.0f, 6.0f, BLEND_MUL, 0xFFC0C0C0u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cairo, Dots_r3to6_MULTIPLY, 3.0f, 6.0f, CAIRO_OPERATOR_MULTIPLY, 1.0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
