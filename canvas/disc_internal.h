// What DrawDisc keeps to itself, reached by the blend-mode table and the tests.
#pragma once
#include <stdint.h>
#include "canvas/disc.h"

// The drawing thread's set, and its selection.
extern DiscRoutines discRoutines;
void SelectDiscRoutines(int32_t mode);

// The sets of the modes with disc routines of their own (the copy set for
// every other), for the blend-mode table.
extern const DiscRoutines DISC_COPY, DISC_ALPHA, DISC_ADD, DISC_SUB, DISC_MUL, DISC_SCREEN;

// The coverage of the four corners of a 3 x 3 disc of squared radius r2.
int32_t DiscCornerCoverage(float r2);
