// One whole frame of the toy (multiply pass, controls, brush, both field
// passes, every band and dot) against two anchors in the same run: the same
// scene drawn with cairo (image surface, even-odd, anti-aliased), and the
// memory traffic the frame cannot avoid (one read-modify-write pass over the
// canvas, plus the bands' overdraw as streaming stores).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <emmintrin.h>
#include <math.h>
#include <vector>
#include "canvas/canvas.h"
#include "base/input.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/toy.h"

// The pointer circles around the screen's centre with the button held, so the
// field keeps moving; a warm-up lets the waves build up first.
static void MovePointer(int frame, int width, int height) {
    double a = frame * 0.05;
    inputState.mouseX = (int32_t)(width / 2 + cos(a) * width / 3);
    inputState.mouseY = (int32_t)(height / 2 + sin(a) * height / 3);
}

static void SetUpToy(int width, int height) {
    ResetFakePlatform();
    FreeWaveField();
    waveField = WaveField{};  // dots on
    toyState = ToyState{};
    MakeTestCanvas(width, height, 0xFF000000u);
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    toyState.brushActive = 1;  // the brush held all the time
}

static const int WARM_UP_FRAMES = 120;

static void BM_ToyFrame(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpToy(width, height);
    int frame = 0;
    for (; frame < WARM_UP_FRAMES; frame++) {
        MovePointer(frame, width, height);
        ToyFrame();
    }
    for (auto _ : state) {
        MovePointer(frame++, width, height);
        ToyFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same frame through cairo: the multiply, the top band, the bands as
// even-odd anti-aliased fills and the dots as arcs; the field is stepped by
// the toy's own code, so only the drawing differs.
static void CairoDrawField(cairo_t* cr, int width) {
    const WaveField& f = waveField;
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, 0x78 / 255.0, 0x78 / 255.0, 0x78 / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    auto source = [&](Argb c) {
        cairo_set_source_rgb(cr, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    };
    source(f.rowColors[0]);
    cairo_rectangle(cr, 0, 0, width, BAND_DEPTH + 1);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (int r = 0; r < f.rows; r++) {
        IntegrateRow(r);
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

static void BM_CairoFrame(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpToy(width, height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    int frame = 0;
    auto oneFrame = [&]() {
        MovePointer(frame++, width, height);
        ApplyBrush(inputState.mouseX, inputState.mouseY, toyState.brushRadius);
        StepWaveField();
        CairoDrawField(cr, width);
    };
    for (int i = 0; i < WARM_UP_FRAMES / 4; i++) oneFrame();
    for (auto _ : state) {
        oneFrame();
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The traffic bound: every pixel read, multiplied and written once, and every
// pixel the top band and the bands cover written once more. The bands' area is
// that of flat bands, clipped to the canvas. Argument 2 picks the stores of
// the bands: 1 streaming (past the caches), 0 plain aligned stores as the
// frame's own kernels make; a canvas that fits the cache takes plain stores
// faster, so the lower of the two is the bound.
static void BM_TrafficBound(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    const int streaming = (int)state.range(2);
    SetUpToy(width, height);
    const WaveField& f = waveField;
    std::vector<std::pair<int, int>> spans;  // first and last row of each fill
    spans.push_back({0, BAND_DEPTH < height ? BAND_DEPTH : height - 1});
    for (int r = 0; r < f.rows; r++) {
        int top = f.topRowY + ROW_SPACING * r, bottom = top + BAND_DEPTH;
        spans.push_back({top, bottom < height ? bottom : height - 1});
    }
    const __m128i grey = _mm_set1_epi16(0x78);
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FF9B00);
    int64_t bandPixels = 0;
    for (auto& s : spans) bandPixels += (int64_t)(s.second - s.first + 1) * width;
    for (auto _ : state) {
        __m128i* p = (__m128i*)canvas.pixels;
        const int64_t n = (int64_t)width * height / 4;
        for (int64_t i = 0; i < n; i++) {
            __m128i v = _mm_load_si128(p + i);
            __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), grey), 8);
            __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), grey), 8);
            _mm_store_si128(p + i, _mm_packus_epi16(lo, hi));
        }
        for (auto& s : spans)
            for (int y = s.first; y <= s.second; y++) {
                __m128i* row = (__m128i*)canvas.rowTable[y];
                if (streaming)
                    for (int x = 0; x < width / 4; x++) _mm_stream_si128(row + x, colour);
                else
                    for (int x = 0; x < width / 4; x++) _mm_store_si128(row + x, colour);
            }
        _mm_sfence();
        benchmark::ClobberMemory();
    }
    state.counters["band_pixels"] = (double)bandPixels;
    state.SetItemsProcessed(state.iterations());
}

#define SIZES Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ToyFrame)->SIZES;
BENCHMARK(BM_CairoFrame)->SIZES;
BENCHMARK(BM_TrafficBound)
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 1})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
