// N frames of bench_frame's moving scene after its warm-up, for counting the
// instructions of the frames alone:
//   valgrind --tool=callgrind --toggle-collect='TimedFrames*' build/native/bench/frames 1920 1080 60
#include <stdio.h>
#include <stdlib.h>
#include "bench/moving_scene.h"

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
    SetUpToy(width, height);
    WarmUp(width, height);
    TimedFrames(WARM_UP_FRAMES, count, width, height);
    FreeWaveField();
    return 0;
}
