// Frames drawn in stripes by several threads against the same frames from
// one thread: byte for byte the same canvas and field after every frame, at
// sizes and thread counts whose stripe edges cross bands, waves, dots and the
// help panel, drawn whole and drawn in part (the rest record's rows), with the
// field's step split over the same threads.
#include <string.h>
#include <random>
#include <vector>
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "tests/toy/frame_reference.h"

namespace {

struct ThreadScene {
    const char* name;
    int width, height;
    int help, dots, rest;
    int wild;  // masses thrown far past the screen: outlines the path builder clips
};

const ThreadScene SCENES[] = {
    {"640x480 help", 640, 480, 1, 1, 0, 0},          // 7 stripes of 68 or 69 rows cut the panel and most waves
    {"1024x768 rows kept", 1024, 768, 1, 1, 1, 0},   // drawn in part: the stripes split the drawn rows
    {"333x257 no dots", 336, 257, 0, 0, 1, 0},
    {"96x64 one string", 96, 64, 1, 1, 0, 0},        // fewer rows than some stripe counts need
    // Bands whose outlines, clipped, outgrow the record shared by the
    // stripes: those the stripes build themselves, beside shared ones.
    {"640x480 wild", 640, 480, 0, 1, 0, 1},
};

// Plays the scene for `frames` frames on `threads` threads; every frame's
// canvas and masses in *out.
void PlayScene(const ThreadScene& s, int threads, int frames, std::vector<FrameState>* out) {
    ResetToyState();
    MakeTestCanvas(s.width, s.height, 0xFF000000u);
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[1].first, COLOR_SCHEMES[1].last);
    toyState.helpVisible = s.help;
    waveField.showDots = s.dots;
    waveField.brushForce = 2.0f;
    toyState.brushRadius = 25;
    std::mt19937 rng(99);
    for (int i = 0; i < canvas.width * canvas.height; i++) canvas.pixels[i] = rng();
    if (s.wild)
        for (int c = 0; c < waveField.columns; c += 3) waveField.heights[4 * waveField.columns + c] = c % 2 ? 9e4f : -9e4f;
    if (s.rest) AllocateRestRecord();
    StartFrameWorkers(threads);
    splitFramePixels = 0;
    splitStepMasses = 0;
    for (int frame = 0; frame < frames; frame++) {
        // Across the screen and back, then released to ring.
        toyState.brushActive = frame < frames * 2 / 3;
        inputState.mouseX = s.width * (frame % 24) / 24;
        inputState.mouseY = s.height / 3 + (frame % 5) * 17;
        if (frame == frames / 2) toyState.helpVisible = !toyState.helpVisible;
        ToyFrame();
        canvasUnchanged = 0;
        out->push_back(SaveFrameState());
    }
    StopFrameWorkers();
    splitFramePixels = SPLIT_FRAME_PIXELS;
    splitStepMasses = SPLIT_STEP_MASSES;
    FreeRestRecord();
}

class ThreadedFrame : public ToyTest {};

TEST_F(ThreadedFrame, StripesOnAnyNumberOfThreadsDrawWhatOneThreadDraws) {
    for (const ThreadScene& s : SCENES) {
        const int frames = 36;
        std::vector<FrameState> one;
        PlayScene(s, 1, frames, &one);
        for (int threads : {2, 3, 4, 7}) {
            std::vector<FrameState> many;
            PlayScene(s, threads, frames, &many);
            for (int frame = 0; frame < frames; frame++) {
                ASSERT_TRUE(one[frame].pixels == many[frame].pixels)
                    << s.name << ", " << threads << " threads, frame " << frame;
                ASSERT_TRUE(one[frame].heights == many[frame].heights) << s.name << ", " << threads << " threads";
            }
        }
        EXPECT_TRUE(GuardsIntact()) << s.name;
    }
}

}  // namespace
