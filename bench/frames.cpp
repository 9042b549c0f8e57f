// N frames of bench_frame's moving scene after its warm-up, for counting the
// instructions of the frames alone:
//   valgrind --tool=callgrind --toggle-collect='TimedFrames*' build/native/bench/frames 1920 1080 60
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include "base/input.h"
#include "canvas/canvas.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/toy.h"

static void MovePointer(int frame, int width, int height) {
    double a = frame * 0.05;
    inputState.mouseX = (int32_t)(width / 2 + cos(a) * width / 3);
    inputState.mouseY = (int32_t)(height / 2 + sin(a) * height / 3);
}

__attribute__((noinline)) void TimedFrames(int from, int count, int width, int height) {
    for (int frame = from; frame < from + count; frame++) {
        MovePointer(frame, width, height);
        ToyFrame();
    }
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: frames WIDTH HEIGHT COUNT\n");
        return 2;
    }
    const int width = atoi(argv[1]), height = atoi(argv[2]), count = atoi(argv[3]);
    // As bench_frame's SetUpToy and its warm-up.
    ResetFakePlatform();
    FreeWaveField();
    waveField = WaveField{};
    toyState = ToyState{};
    MakeTestCanvas(width, height, 0xFF000000u);
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    toyState.brushActive = 1;
    const int WARM_UP_FRAMES = 120;
    for (int frame = 0; frame < WARM_UP_FRAMES; frame++) {
        MovePointer(frame, width, height);
        ToyFrame();
    }
    TimedFrames(WARM_UP_FRAMES, count, width, height);
    FreeWaveField();
    return 0;
}
