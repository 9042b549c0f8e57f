// The anchors' still scene (bench_frame's: a still sine field, every band to
// its full depth, and its dots) drawn by Undarel and by Blend2D, each on the
// calling thread alone, in turns, with the dots and without them: Blend2D
// flattens each dot into curves, so the scene without them weighs the polygon
// rasterizers alone. Blend2D is a benchmark anchor only, built from
// ../shared/anchors (bench/speed_table.py builds it); its JIT uses whatever
// the processor offers (AVX2, AVX-512), while Undarel keeps to SSE2.
//
// Arguments of each benchmark: width, height, 1 with the dots.
#include <benchmark/benchmark.h>
#include <blend2d/blend2d.h>
#include <math.h>
#include "bench/moving_scene.h"
#include "bench/still_scene.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "vector/path.h"

static void BM_StillUndarel(benchmark::State& state) {
    SetUpStillScene((int)state.range(0), (int)state.range(1));
    for (auto _ : state) {
        UndarelStillScene(0, (int)state.range(2));
        benchmark::ClobberMemory();
    }
}

// The same through Blend2D: the top band, the bands as even-odd anti-aliased
// fills (the colours are opaque: source-over is the coverage-weighted copy)
// and the dots as circles. Blend2D's pixel centres lie at half-integers:
// every shape is offset by 0.5.
static void Blend2DStillScene(BLContext& ctx, int width, int dots) {
    const WaveField& f = waveField;
    ctx.set_comp_op(BL_COMP_OP_SRC_COPY);
    ctx.fill_rect(BLRect(0, 0, width, BAND_DEPTH + 1), BLRgba32(f.rowColors[0]));
    ctx.set_comp_op(BL_COMP_OP_SRC_OVER);
    BLPath path;
    for (int r = 0; r < f.rows; r++) {
        const float* h = f.heights + r * f.columns;
        double restY = f.topRowY + ROW_SPACING * r + 0.5;
        path.clear();
        for (int c = 0; c < f.columns; c++) {
            double d = HEIGHT_SCALE * h[c];
            if (d < ROW_SPACING - BAND_DEPTH) d = ROW_SPACING - BAND_DEPTH;
            if (c == 0)
                path.move_to(0.5, restY - d);
            else
                path.line_to(COLUMN_SPACING * c + 0.5, restY - d);
        }
        path.line_to(COLUMN_SPACING * (f.columns - 1) + 0.5, restY + BAND_DEPTH);
        path.line_to(0.5, restY + BAND_DEPTH);
        path.close();
        ctx.fill_path(path, BLRgba32(f.rowColors[r + 1]));
        if (!dots) continue;
        for (int c = 0; c < f.columns; c++) {
            double d = HEIGHT_SCALE * h[c];
            ctx.fill_circle(COLUMN_SPACING * c + 0.5, floor(restY - d) + 0.5, fabs(d * 0.01) + 0.5,
                            BLRgba32(0xFFFFFFFFu));
        }
    }
}

static void BM_StillBlend2D(benchmark::State& state) {
    const int width = (int)state.range(0), height = (int)state.range(1);
    SetUpStillScene(width, height);
    BLImage image(width, height, BL_FORMAT_PRGB32);
    BLContextCreateInfo info{};
    info.thread_count = 0;  // synchronous, on the calling thread
    BLContext ctx(image, info);
    ctx.set_fill_rule(BL_FILL_RULE_EVEN_ODD);
    for (auto _ : state) {
        Blend2DStillScene(ctx, width, (int)state.range(2));
        ctx.flush(BL_CONTEXT_FLUSH_SYNC);
        benchmark::ClobberMemory();
    }
    ctx.end();
}

// In turns: each size and dots setting by Undarel, then by Blend2D.
int main(int argc, char** argv) {
    const int sizes[][2] = {{1920, 1080}, {3840, 2160}, {7680, 4320}};
    for (const auto& size : sizes)
        for (int dots : {0, 1}) {
            benchmark::RegisterBenchmark("BM_StillUndarel", BM_StillUndarel)
                ->Args({size[0], size[1], dots})->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_StillBlend2D", BM_StillBlend2D)
                ->Args({size[0], size[1], dots})->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
