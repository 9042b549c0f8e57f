// Frame pacing: one of three clocks (vertical blank, performance counter,
// millisecond timer), chosen when the rate is set, holds each frame to its
// period; a smoothed load with hysteresis tells the application when its work
// no longer fits the period and when it fits again.
#include "base/pacer.h"
#include "base/pacer_internal.h"
#include "base/platform.h"

void IgnoreOverload(int) {}

FramePacer framePacer;

// The frame interval is the whole number of refresh periods ending nearest to
// this many milliseconds after a vertical blank.
static const int CALIBRATION_TARGET_MS = 33;
// A calibration outside these bounds means the vertical-blank wait does not
// block (Wine returns at once) or blocks erratically: use the counter instead.
static const int MIN_VBLANK_INTERVAL_MS = 10;
static const int MAX_VBLANK_INTERVAL_MS = 100;

void ReleasePacerClock() {
    if (framePacer.vblankClock) {
        PlatformCloseVblankClock(framePacer.vblankClock);
        framePacer.vblankClock = nullptr;
    }
}

static void CalibrateVerticalBlank() {
    FramePacer& p = framePacer;
    if (!p.vblankClock) {
        p.vblankClock = PlatformOpenVblankClock();
        if (!p.vblankClock) {
            p.useVblank = 0;
            return;
        }
    }
    PlatformWaitVblank(p.vblankClock);
    unsigned t0 = PlatformMilliseconds();
    int best = 1000;
    bool found = false;
    unsigned tBest = t0;
    for (int i = 0; i < 30; i++) {
        PlatformWaitVblank(p.vblankClock);
        unsigned t = PlatformMilliseconds();
        int d = (int)(t - t0) - CALIBRATION_TARGET_MS;
        if (d < 0) d = -d;
        if (d < best) {
            best = d;
            tBest = t;
            found = true;
        } else if (found) {
            break;
        }
    }
    int interval = (int)(tBest - t0);
    if (!found || interval < MIN_VBLANK_INTERVAL_MS || interval > MAX_VBLANK_INTERVAL_MS) {
        p.useVblank = 0;
        ReleasePacerClock();
        return;
    }
    p.vblankIntervalMs = interval;
    p.targetFps = (int)(1000.0 / interval + 0.6);
}

static void ResetFramePacer() {
    FramePacer& p = framePacer;
    p.targetFps = 30;
    if (p.useCounter) {
        p.useCounter = PlatformCounterFrequency(&p.counterFrequency) != 0;
        if (p.counterFrequency <= 0) p.useCounter = 0;
    }
    p.frameStarted = 0;
    p.notReady = 0;
    if (p.overloaded) {
        p.overloaded = 0;
        if (p.onOverload) p.onOverload(0);
    }
    p.smoothedLoad = 0.7f;
    p.adaptCountdown = 0;
    p.overloaded = 0;
    p.leaveThreshold = 0.75f;
    ReleasePacerClock();
    if (p.useVblank && PlatformSystemVersion() >= 6)
        CalibrateVerticalBlank();
    else
        p.useVblank = 0;
}

void SetFrameRate(int fps, OverloadFunc onOverload) {
    FramePacer& p = framePacer;
    ResetFramePacer();
    p.onOverload = onOverload ? onOverload : IgnoreOverload;
    // No rate of 0 or below can be waited for; those ask for the automatic one too.
    if (fps > 0) {
        p.targetFps = fps;
    } else if (!p.useVblank) {
        int hz = GetMonitorRefreshRate(0);
        if (hz > 0 && hz % 25 == 0) p.targetFps = 25;
    }
}

static int64_t ReadClock() {
    if (!framePacer.useVblank && framePacer.useCounter) return PlatformCounter();
    return (int64_t)(uint32_t)PlatformMilliseconds();
}

void BeginFrame() {
    framePacer.frameStarted = 0;
    if (framePacer.notReady) return;
    framePacer.frameStart = ReadClock();
    framePacer.frameStarted = 1;
}

int WaitFrameEnd(int fps) {
    FramePacer& p = framePacer;
    if (!p.frameStarted) return 0;
    p.frameStarted = 0;
    if (fps <= 0) fps = 30;
    int64_t now = ReadClock();
    int32_t elapsed = (int32_t)((uint32_t)now - (uint32_t)p.frameStart);

    if (p.useVblank) {
        int rem = p.vblankIntervalMs - elapsed;
        p.lastLoad = (float)(1.0 - (double)rem / p.vblankIntervalMs);
        if (rem < 0) return 1;
        PlatformSleep(rem - 1 > 0 ? (unsigned)(rem - 1) : 0);
        PlatformWaitVblank(p.vblankClock);
    } else if (p.useCounter) {
        int64_t ticksPerFrame = p.counterFrequency / fps;
        double periodTicks = (double)p.counterFrequency / fps;
        double share = (periodTicks - elapsed) / periodTicks;
        if (share > 1.0) share = 0.25;  // the counter went backwards
        p.lastLoad = (float)(1.0 - share);
        int ms = (int)(share * 1000.0 / fps);
        if (ms < 0) return 1;
        if (p.coarseWait) {
            PlatformSleep((unsigned)ms);
            return 1;
        }
        // A millisecond short, then yield until the counter reaches the deadline.
        PlatformSleep(ms - 1 > 0 ? (unsigned)(ms - 1) : 0);
        int64_t target = p.frameStart + ticksPerFrame;
        for (;;) {
            int64_t remaining = target - PlatformCounter();
            if (remaining <= 0) break;
            PlatformSleep(0);
            if (remaining > ticksPerFrame) break;
        }
    } else {
        double frameMs = 1000.0 / fps;
        int ms = (int)(frameMs - elapsed);
        p.lastLoad = (float)(1.0 - ms / frameMs);
        if (ms > 0) PlatformSleep((unsigned)ms);
    }
    return 1;
}

void PaceFrame() {
    FramePacer& p = framePacer;
    if (!WaitFrameEnd(p.targetFps)) return;
    float l = p.lastLoad;
    float s = p.smoothedLoad;
    if (l > s) {
        if (l > 8.0f) return;  // one wild sample (a debugger stop, a swap) is ignored
        s += (l - s) * (1.0f / 32);
        p.smoothedLoad = s;
        if (p.adaptCountdown && s > 0.9f) {
            // Heavy again soon after leaving: leave later next time.
            p.leaveThreshold -= 0.1f;
            if (p.leaveThreshold < 0.15f) p.leaveThreshold = 0.15f;
            p.adaptCountdown = 0;
        }
        if (!p.overloaded && s > 1.0f) {
            p.overloaded = 1;
            p.onOverload(1);
        }
    } else {
        s += (l - s) * (1.0f / 128);
        p.smoothedLoad = s;
        if (p.overloaded && p.leaveThreshold > s) {
            p.overloaded = 0;
            p.onOverload(0);
            p.adaptCountdown = 1023;
            return;
        }
    }
    if (p.adaptCountdown) {
        p.adaptCountdown--;
        if (p.adaptCountdown == 0 && s < 0.85f) {
            // Stayed light for the whole window: leave sooner next time.
            p.leaveThreshold += 0.1f;
            if (p.leaveThreshold > 0.85f) p.leaveThreshold = 0.85f;
        }
    }
}
