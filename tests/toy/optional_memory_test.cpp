// Allocations that only serve speed (the rest record, the helper threads, the
// stripes' fillers and their growing buffers) refused one at a time: each
// refusal the toy does without leaves every frame byte for byte as the run
// without it drew, and says nothing; each one the picture needs is reported.
#include <random>
#include <vector>
#include "base/fault_injection_internal.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "tests/toy/frame_reference.h"

namespace {

const int W = 640, H = 480, FRAMES = 12;

// Frames with the rest record and three threads drawing stripes, the brush
// sweeping, the dots grown larger than the first frames' cells need (so that
// the stripes' buffers grow mid-run too).
std::vector<FrameState> Play() {
    ResetFakePlatform();
    ResetToyState();
    MakeTestCanvas(W, H, 0xFF000000u);
    std::mt19937 rng(7);
    for (int i = 0; i < W * H; i++) canvas.pixels[i] = rng();
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[2].first, COLOR_SCHEMES[2].last);
    toyState.brushRadius = 40;
    waveField.brushForce = 3.0f;
    splitFramePixels = 0;
    AllocateRestRecord();
    StartFrameWorkers(3);
    std::vector<FrameState> frames;
    for (int f = 0; f < FRAMES; f++) {
        toyState.brushActive = f < FRAMES - 3;
        inputState.mouseX = W * f / FRAMES;
        inputState.mouseY = H / 2 + (f % 3) * 20;
        ToyFrame();
        canvasUnchanged = 0;
        frames.push_back(SaveFrameState());
    }
    StopFrameWorkers();
    FreeRestRecord();
    splitFramePixels = SPLIT_FRAME_PIXELS;
    return frames;
}

class OptionalMemory : public ToyTest {};

TEST_F(OptionalMemory, EachRefusalTheToyDoesWithoutLeavesTheFrames) {
    RefuseAllocation(0);
    const std::vector<FrameState> whole = Play();
    const unsigned count = CountedAllocations();
    ASSERT_GT(count, 12u);
    int quiet = 0;
    for (unsigned n = 1; n <= count; n++) {
        RefuseAllocation(n);
        const std::vector<FrameState> got = Play();
        if (fakePlatform.runtimeErrors) {
            // One the picture needs (the field's arrays, the main filler's).
            EXPECT_EQ(fakePlatform.lastRuntimeError, L"Out of memory") << "allocation " << n;
            continue;
        }
        quiet++;
        for (int f = 0; f < FRAMES; f++)
            ASSERT_TRUE(got[f].pixels == whole[f].pixels) << "allocation " << n << " refused, frame " << f;
    }
    RefuseAllocation(0);
    // The rest record's six arrays, two helper threads, three fillers and the
    // fillers' first points, blocks and sorted cells at the least.
    EXPECT_GE(quiet, 14) << "of " << count;
    EXPECT_TRUE(GuardsIntact());
}

}  // namespace
