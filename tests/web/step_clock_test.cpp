#include <gtest/gtest.h>
#include <random>
#include "web/step_clock.h"

// Steps taken over a stretch of callbacks at a display rate, each callback's
// time jittered as browsers round and deliver them.
static int StepsOver(double hz, double seconds, double jitterMs, StepClock* clock, double* t) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> jitter(-jitterMs, jitterMs);
    const double period = 1000.0 / hz;
    const int callbacks = (int)(seconds * hz);
    int steps = 0;
    double start = *t;
    for (int i = 0; i < callbacks; i++) {
        *t = start + i * period;
        steps += StepDue(clock, *t + jitter(rng));
    }
    *t = start + callbacks * period;
    return steps;
}

TEST(StepClock, ThirtyStepsASecondAtEveryDisplayRate) {
    struct Case {
        double hz;
        int minSteps, maxSteps;  // over 10 s
    } cases[] = {
        {30, 299, 300}, {50, 299, 301}, {59.94, 299, 301}, {60, 299, 301}, {75, 299, 301},
        {90, 299, 301}, {120, 299, 301}, {144, 299, 301}, {165, 299, 301}, {240, 299, 301},
        // Below 30 Hz every callback steps: the toy slows down rather than skips.
        {24, 240, 240},
    };
    for (const Case& c : cases) {
        StepClock clock = {0, 0};
        double t = 1000;
        int steps = StepsOver(c.hz, 10, 0.3, &clock, &t);
        EXPECT_GE(steps, c.minSteps) << c.hz << " Hz";
        EXPECT_LE(steps, c.maxSteps) << c.hz << " Hz";
    }
}

TEST(StepClock, AtSixtyHertzEverySecondCallbackSteps) {
    StepClock clock = {0, 0};
    const double period = 1000.0 / 60;
    for (int i = 0; i < 600; i++) EXPECT_EQ(StepDue(&clock, 5000 + i * period), i % 2 == 0 ? 1 : 0) << i;
}

TEST(StepClock, AfterAPauseOneStepThenTheRateAgainWithoutABurst) {
    StepClock clock = {0, 0};
    double t = 0;
    StepsOver(60, 1, 0, &clock, &t);
    // The page was hidden for five seconds: no callbacks came meanwhile.
    t += 5000;
    EXPECT_EQ(StepsOver(60, 1, 0, &clock, &t), 30);
    // A single slow frame of 100 ms does not bring three steps in a row.
    int row = 0, longest = 0;
    const double period = 1000.0 / 60;
    for (int i = 0; i < 60; i++) {
        t += i == 10 ? 100 : period;
        row = StepDue(&clock, t) ? row + 1 : 0;
        longest = row > longest ? row : longest;
    }
    EXPECT_LE(longest, 2);
}

TEST(StepClock, TheFirstCallbackStepsAtOnce) {
    StepClock clock = {0, 0};
    EXPECT_EQ(StepDue(&clock, 123456.0), 1);
    EXPECT_EQ(StepDue(&clock, 123456.0 + 10), 0);
    EXPECT_EQ(StepDue(&clock, 123456.0 + STEP_MS), 1);
}
