// The frame benchmark's entry point in the benchmark page: the scene of
// bench/bench_frame.cpp (the pointer circling the centre with the button held,
// the waves built up by a warm-up first), timed in the browser. Returns the
// milliseconds per frame of the toy's frame alone, or with present set of the
// frame and its presentation (the conversion and putImageData).
#include <emscripten.h>
#include <math.h>
#include "base/input.h"
#include "canvas/canvas.h"
#include "toy/toy.h"

static void MovePointer(int frame) {
    double a = frame * 0.05;
    inputState.mouseX = (int32_t)(canvas.width / 2 + cos(a) * canvas.width / 3);
    inputState.mouseY = (int32_t)(canvas.height / 2 + sin(a) * canvas.height / 3);
}

static const int WARM_UP_FRAMES = 120;

extern "C" EMSCRIPTEN_KEEPALIVE double WebBenchmark(int frames, int present) {
    toyState.brushActive = 1;
    toyState.helpVisible = 0;
    int frame = 0;
    for (; frame < WARM_UP_FRAMES; frame++) {
        MovePointer(frame);
        ToyFrame();
    }
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; i++) {
        MovePointer(frame++);
        ToyFrame();
        if (present) PresentFrame();
    }
    const double perFrame = (emscripten_get_now() - start) / frames;
    toyState.brushActive = 0;
    return perFrame;
}
