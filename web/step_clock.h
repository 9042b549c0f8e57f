// The browser's frame clock: 30 simulation steps a second over the display's
// animation callbacks, whatever their rate, at most one step per callback.
#pragma once

const double STEP_MS = 1000.0 / 30.0;

struct StepClock {
    int started;
    double nextMs;  // time of the next step's slot
};

// Called once per animation callback with its time; 1 when a step is due.
int StepDue(StepClock* clock, double nowMs);
