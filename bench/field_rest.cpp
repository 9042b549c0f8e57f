// Whether a field pushed by the brush and then left alone ever comes to rest:
// the field is pushed (a pattern of brush frames), then stepped with no input
// by StepField for up to STEPS steps. Every REPORT steps it prints how many
// heights and velocities are nonzero and how many of those are subnormal, the
// largest magnitudes (also in units of the smallest subnormal, 2^-149, once
// all are subnormal) and the time a step took. It stops at the first step
// that leaves the field bit for bit as it was (from then on StepField skips)
// or at the first state the field had before (a cycle, found by Brent's
// method on exact copies).
//
//     field_rest WIDTHxHEIGHT none|tap|hold|drag|big|auto [STEPS [REPORT]]
//
// One thread; pin it (taskset -c N) for the times.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <vector>
#include "base/input.h"
#include "tests/support/test_canvas.h"
#include "toy/autopilot.h"
#include "toy/field.h"
#include "toy/toy.h"

static double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static const float SMALLEST_NORMAL = 1.17549435e-38f, SMALLEST_SUBNORMAL = 1.40129846e-45f;

// The brush frames of a pattern; returns how many, or -1 for no such pattern.
static int Push(const char* pattern, int w, int h) {
    WaveField& f = waveField;
    if (!strcmp(pattern, "none")) return 0;  // never touched
    if (!strcmp(pattern, "tap")) {  // the smallest touch: one frame, one column
        f.brushForce = 0.25f;
        ApplyBrush(w / 3, h / 2, 1);
        StepField();
        return 1;
    }
    if (!strcmp(pattern, "hold")) {  // held still for a second
        for (int i = 0; i < 30; i++) {
            ApplyBrush(w / 2, h / 2, 11);
            StepField();
        }
        return 30;
    }
    if (!strcmp(pattern, "drag")) {  // dragged across, the strongest force
        f.brushForce = 2.0f;
        for (int i = 0; i < 90; i++) {
            ApplyBrush(w * i / 90, h / 3 + i * 3, 17);
            StepField();
        }
        return 90;
    }
    if (!strcmp(pattern, "big")) {  // the widest brush, slowly moved
        f.brushForce = 2.0f;
        for (int i = 0; i < 60; i++) {
            ApplyBrush(w / 2 + 5 * i, h / 2, 25);
            StepField();
        }
        return 60;
    }
    if (!strcmp(pattern, "auto")) {  // ten seconds of the autopilot
        AutopilotStart(1);
        toyState.brushRadius = 11;
        for (int i = 0; i < 300; i++) {
            AutopilotStep();
            if (toyState.brushActive) ApplyBrush(inputState.mouseX, inputState.mouseY, toyState.brushRadius);
            StepField();
        }
        return 300;
    }
    return -1;
}

struct Census {
    int64_t nonzero[2], subnormal[2];
    float largest[2];
};

static Census Count(size_t n) {
    Census c = {};
    const float* arrays[2] = {waveField.heights, waveField.velocities};
    for (int a = 0; a < 2; a++)
        for (size_t i = 0; i < n; i++) {
            float x = fabsf(arrays[a][i]);
            c.nonzero[a] += x != 0.0f;
            c.subnormal[a] += x != 0.0f && x < SMALLEST_NORMAL;
            if (x > c.largest[a]) c.largest[a] = x;
        }
    return c;
}

static void Print(long step, const Census& c, double msPerStep, const char* note) {
    char units[48] = "";
    if (c.largest[0] < SMALLEST_NORMAL && c.largest[1] < SMALLEST_NORMAL)
        snprintf(units, sizeof units, " (%.0f, %.0f units)", c.largest[0] / SMALLEST_SUBNORMAL,
                 c.largest[1] / SMALLEST_SUBNORMAL);
    printf("%8ld %7.1f s  nonzero h %7lld v %7lld  subnormal h %7lld v %7lld  max |h| %-10.4g|v| %-10.4g%s"
           "  %.3f ms/step%s\n",
           step, step / 30.0, (long long)c.nonzero[0], (long long)c.nonzero[1], (long long)c.subnormal[0],
           (long long)c.subnormal[1], c.largest[0], c.largest[1], units, msPerStep, note);
}

int main(int argc, char** argv) {
    int w = 0, h = 0;
    if (argc < 3 || sscanf(argv[1], "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w % 8) {
        fprintf(stderr, "usage: field_rest WIDTHxHEIGHT none|tap|hold|drag|big|auto [STEPS [REPORT]]\n");
        return 2;
    }
    const long steps = argc > 3 ? atol(argv[3]) : 40000, report = argc > 4 ? atol(argv[4]) : 2000;
    MakeTestCanvas(w, h, 0xFF000000u);
    AllocateWaveField();
    const WaveField& f = waveField;
    const size_t n = (size_t)f.rows * f.columns;
    int pushed = Push(argv[2], w, h);
    if (pushed < 0 || !n) {
        fprintf(stderr, "field_rest: no pattern %s, or no masses\n", argv[2]);
        return 2;
    }
    printf("%dx%d, %s: %d columns x %d rows, %d brush frames, then left alone\n", w, h, argv[2], f.columns, f.rows,
           pushed);
    // Brent: the state `power` steps ago at most, compared exactly.
    std::vector<float> saved(2 * n);
    long power = 1, since = 0;
    memcpy(saved.data(), f.heights, n * 4);
    memcpy(saved.data() + n, f.velocities, n * 4);
    long allSubnormal = -1;
    double stepTime = 0;
    long timed = 0;
    for (long s = 1; s <= steps; s++) {
        double t0 = Now();
        StepField();
        stepTime += Now() - t0;
        timed++;
        since++;
        const char* note = "";
        if (f.stepAtRest) {
            note = "  at rest: the steps after this one are skipped";
        } else if (!memcmp(saved.data(), f.heights, n * 4) && !memcmp(saved.data() + n, f.velocities, n * 4)) {
            static char cycle[96];
            snprintf(cycle, sizeof cycle, "  a cycle: the state of step %ld again (period %ld)", s - since, since);
            note = cycle;
        }
        Census c = {};
        int event = *note != 0;
        if (allSubnormal < 0 || event || s % report == 0) c = Count(n);
        if (allSubnormal < 0 && c.largest[0] < SMALLEST_NORMAL && c.largest[1] < SMALLEST_NORMAL) {
            allSubnormal = s;
            printf("%8ld %7.1f s  every height and velocity subnormal or zero from here\n", s, s / 30.0);
        }
        if (event || s % report == 0) {
            Print(s, c, 1000 * stepTime / timed, note);
            stepTime = 0;
            timed = 0;
        }
        if (event) return 0;
        if (since == power) {
            memcpy(saved.data(), f.heights, n * 4);
            memcpy(saved.data() + n, f.velocities, n * 4);
            power *= 2;
            since = 0;
        }
        fflush(stdout);
    }
    printf("neither at rest nor in a cycle after %ld steps\n", steps);
    return 0;
}
