// Fill and blit kernels of every blend mode, on full-HD rows and on short
// rows, with pixman doing the nearest operation on the same buffers in the
// same run. Pixel throughput is reported as items per second.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"

const int WIDTH = 1920, HEIGHT = 1080;
const Argb COLOUR = 0xC0806040u;

static const char* const MODE_NAMES[11] = {"",    "COPY", "ALPHA",   "ADD",     "SUB",   "MUL",
                                           "AVG", "AVG_SRC", "AVG_DST", "MAX", "SCREEN"};

// The pixman operator nearest to each mode (premultiplied, so not the same
// arithmetic, but the same amount of work per pixel or more honest than none).
struct PixmanPeer {
    int mode;
    pixman_op_t op;
    const char* name;
};
static const PixmanPeer PEERS[] = {
    {BLEND_COPY, PIXMAN_OP_SRC, "SRC"},          {BLEND_ALPHA, PIXMAN_OP_OVER, "OVER"},
    {BLEND_ADD, PIXMAN_OP_ADD, "ADD"},           {BLEND_SUB, PIXMAN_OP_DIFFERENCE, "DIFFERENCE"},
    {BLEND_MUL, PIXMAN_OP_MULTIPLY, "MULTIPLY"}, {BLEND_MAX, PIXMAN_OP_LIGHTEN, "LIGHTEN"},
    {BLEND_SCREEN, PIXMAN_OP_SCREEN, "SCREEN"},
};

static std::vector<Argb> sourcePixels;
static pixman_image_t* destImage;
static pixman_image_t* sourceImage;
static pixman_image_t* solidImage;

static void Setup() {
    ResetFakePlatform();
    MakeTestCanvas(WIDTH, HEIGHT, 0xFF203040u);
    sourcePixels.resize((size_t)WIDTH * HEIGHT);
    for (size_t i = 0; i < sourcePixels.size(); i++) sourcePixels[i] = (Argb)(i * 2654435761u) | 0x40000000u;
    destImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, WIDTH, HEIGHT, canvas.pixels, WIDTH * 4);
    sourceImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, WIDTH, HEIGHT, sourcePixels.data(), WIDTH * 4);
    pixman_color_t c = {0x4040, 0x6060, 0x8080, 0xC0C0};
    solidImage = pixman_image_create_solid_fill(&c);
}

// `width` pixels on every one of the 1080 rows: the whole canvas for 1920,
// otherwise a band starting at x = 1 (1919) or 5, so the rows begin off
// 16-byte alignment and do not lie end to end.
static int StartX(int width) { return width == WIDTH ? 0 : width == WIDTH - 1 ? 1 : 5; }

static void Fill(benchmark::State& state, int mode, int width) {
    int x = StartX(width);
    for (auto _ : state) {
        FillRectangle({x, 0, x + width - 1, HEIGHT - 1}, COLOUR, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)width * HEIGHT);
}

static void Blit(benchmark::State& state, int mode, int width) {
    int x = StartX(width);
    for (auto _ : state) {
        BlitPixels({x, 0, x + width - 1, HEIGHT - 1}, sourcePixels.data(), mode, WIDTH);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)width * HEIGHT);
}

static void PixmanFill(benchmark::State& state, int width) {
    int x = StartX(width);
    for (auto _ : state) {
        pixman_fill((uint32_t*)canvas.pixels, WIDTH, 32, x, 0, width, HEIGHT, COLOUR);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)width * HEIGHT);
}

static void PixmanComposite(benchmark::State& state, pixman_op_t op, pixman_image_t* src, int width) {
    int x = StartX(width);
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, destImage, 0, 0, 0, 0, x, 0, width, HEIGHT);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)width * HEIGHT);
}

static const PixmanPeer* PeerOf(int mode) {
    for (const PixmanPeer& p : PEERS)
        if (p.mode == mode) return &p;
    return nullptr;
}

int main(int argc, char** argv) {
    Setup();
    for (int width : {WIDTH, WIDTH - 1, 33, 7, 1}) {
        std::string w = "/" + std::to_string(width);
        for (int mode = BLEND_COPY; mode <= BLEND_SCREEN; mode++) {
            benchmark::RegisterBenchmark(("fill/" + std::string(MODE_NAMES[mode]) + w).c_str(),
                                         [=](benchmark::State& s) { Fill(s, mode, width); });
            if (mode == BLEND_COPY)
                benchmark::RegisterBenchmark(("fill/pixman_fill" + w).c_str(),
                                             [=](benchmark::State& s) { PixmanFill(s, width); });
            if (const PixmanPeer* p = PeerOf(mode))
                benchmark::RegisterBenchmark(("fill/pixman_" + std::string(p->name) + w).c_str(),
                                             [=](benchmark::State& s) { PixmanComposite(s, p->op, solidImage, width); });
        }
        for (int mode = BLEND_COPY; mode <= BLEND_MAX; mode++) {
            benchmark::RegisterBenchmark(("blit/" + std::string(MODE_NAMES[mode]) + w).c_str(),
                                         [=](benchmark::State& s) { Blit(s, mode, width); });
            if (const PixmanPeer* p = PeerOf(mode))
                benchmark::RegisterBenchmark(("blit/pixman_" + std::string(p->name) + w).c_str(),
                                             [=](benchmark::State& s) { PixmanComposite(s, p->op, sourceImage, width); });
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
