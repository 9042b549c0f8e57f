// Frame pacing and presentation: every frame reaches the window through
// PresentFrame, held to the target rate by one of three clocks.
#pragma once
#include <stdint.h>

typedef void (*OverloadFunc)(int entering);

struct FramePacer {
    int32_t enabled;
    int32_t notReady;
    int32_t useCounter;
    int32_t useVblank;
    int32_t vblankIntervalMs;
    int32_t targetFps;
    OverloadFunc onOverload;
    int32_t frameStarted;
    int64_t frameStart;
    int64_t counterFrequency;
    float lastLoad;
    float smoothedLoad;
    float leaveThreshold;
    int32_t adaptCountdown;
    int32_t overloaded;
    void* directDraw;  // IDirectDraw*
};

extern FramePacer framePacer;

void SetFrameRate(int fps, OverloadFunc onOverload);
void ResetFramePacer();
void BeginFrame();
int WaitFrameEnd(int fps);
void PaceFrame();
void PresentFrame();
void ShutdownGraphics();
