// The brush chases a target that jumps to a new random place every few
// seconds; the chase is a damped spring, so the path curves smoothly. It is
// pressed for one to four seconds, then lifted for a half to two, which lets
// the pushed strings ripple out before the next push.
#include "toy/autopilot.h"
#include "canvas/canvas.h"
#include "base/input.h"
#include "toy/toy.h"

struct Autopilot {
    int32_t running;
    int32_t placed;        // the pointer has its first position
    uint32_t random;       // xorshift32 state, never 0
    float x, y;            // pointer, viewport pixels
    float vx, vy;          // pixels per frame
    float targetX, targetY;
    int32_t targetFrames;  // frames until the target jumps
    int32_t phaseFrames;   // frames until the brush is pressed or lifted
    int32_t pressed;
};

static Autopilot autopilot;

static const float SPRING = 0.0035f;  // pull towards the target, per frame
static const float DAMPING = 0.94f;   // kept of the velocity, per frame
static const float MAX_STEP = 14.0f;  // pixels per frame, either axis

static uint32_t NextRandom() {
    uint32_t r = autopilot.random;
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    autopilot.random = r;
    return r;
}

// A whole number in [low, low + span).
static int32_t RandomIn(int32_t low, int32_t span) { return low + (int32_t)(NextRandom() % (uint32_t)span); }

static float Clamp(float v, float low, float high) { return v < low ? low : v > high ? high : v; }

void AutopilotStart(uint32_t seed) {
    autopilot = Autopilot();
    autopilot.running = 1;
    autopilot.random = seed ^ 0x9E3779B9u;
    if (!autopilot.random) autopilot.random = 0x9E3779B9u;
}

void AutopilotStop() {
    if (!autopilot.running) return;
    autopilot.running = 0;
    toyState.brushActive = 0;
}

void AutopilotStep() {
    Autopilot& a = autopilot;
    const int32_t w = canvas.viewWidth, h = canvas.viewHeight;
    if (!a.running || w <= 0 || h <= 0) return;
    if (!a.placed) {
        a.x = (float)RandomIn(0, w);
        a.y = (float)RandomIn(0, h);
        a.pressed = 1;  // the waves move from the first frame on
        a.phaseFrames = RandomIn(30, 60);
        a.placed = 1;
    }
    if (--a.targetFrames <= 0) {
        a.targetX = (float)RandomIn(0, w);
        a.targetY = (float)RandomIn(0, h);
        a.targetFrames = RandomIn(60, 120);
    }
    a.vx = Clamp(a.vx * DAMPING + (a.targetX - a.x) * SPRING, -MAX_STEP, MAX_STEP);
    a.vy = Clamp(a.vy * DAMPING + (a.targetY - a.y) * SPRING, -MAX_STEP, MAX_STEP);
    // A smaller field after a restart clamps the pointer into it.
    a.x = Clamp(a.x + a.vx, 0.0f, (float)(w - 1));
    a.y = Clamp(a.y + a.vy, 0.0f, (float)(h - 1));
    if (--a.phaseFrames <= 0) {
        a.pressed = !a.pressed;
        a.phaseFrames = a.pressed ? RandomIn(30, 90) : RandomIn(15, 45);
    }
    inputState.mouseX = (int32_t)a.x;
    inputState.mouseY = (int32_t)a.y;
    toyState.brushActive = a.pressed;
}
