// Frame pacing: the rule that holds each frame to its period with one of three
// clocks, and the overload report. PresentFrame (canvas/) calls it.
#pragma once
#include <stdint.h>

struct VblankClock;

typedef void (*OverloadFunc)(int entering);

// The overload callback when the application gives none.
void IgnoreOverload(int entering);

struct FramePacer {
    int32_t enabled = 1;
    int32_t notReady = 1;
    int32_t useCounter = 1;
    int32_t useVblank = 1;
    int32_t vblankIntervalMs = 1;
    int32_t targetFps = 30;
    OverloadFunc onOverload = IgnoreOverload;
    int32_t frameStarted = 0;
    int64_t frameStart = 0;
    int64_t counterFrequency = 0;
    float lastLoad = 0.0f;
    float smoothedLoad = 0.0f;
    float leaveThreshold = 0.0f;
    int32_t adaptCountdown = 0;
    int32_t overloaded = 0;
    VblankClock* vblankClock = nullptr;  // the front end's, while vertical-blank waiting is on
    // The frame shows nothing new: its end is slept to, to the millisecond,
    // without yielding until the counter's very tick.
    int32_t coarseWait = 0;
};

extern FramePacer framePacer;

void SetFrameRate(int fps, OverloadFunc onOverload);
void BeginFrame();
void PaceFrame();
// Drops the vertical-blank clock, if one is held.
void ReleasePacerClock();
