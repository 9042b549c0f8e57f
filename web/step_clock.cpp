// Each step owns a 1/30 s slot; a callback that reaches the next slot takes a
// step and the slot moves on by exactly one period, so any display rate above
// 30 Hz averages 30 steps a second (60 Hz: every second callback; 144 Hz: a
// step after four or five). A callback may arrive a little before its slot by
// timestamp rounding, hence the slack. A clock that fell more than a period
// behind (a hidden page, a slow frame) starts again from now instead of
// catching up, since a burst of steps would only show as a jump.
#include "web/step_clock.h"

static const double SLACK_MS = 2.0;

int StepDue(StepClock* clock, double nowMs) {
    if (!clock->started) {
        clock->started = 1;
        clock->nextMs = nowMs + STEP_MS;
        return 1;
    }
    if (nowMs + SLACK_MS < clock->nextMs) return 0;
    clock->nextMs += STEP_MS;
    if (clock->nextMs + SLACK_MS < nowMs) clock->nextMs = nowMs + STEP_MS;
    return 1;
}
