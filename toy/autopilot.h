// The autopilot: a brush that wanders over the field by itself, pressed and
// lifted in turns, so that the waves move when no one plays. Its path is a
// function of the seed and the frame count alone (plain float sums and
// products, no clock, no libm), so every front end draws the same frames.
#pragma once
#include <stdint.h>

void AutopilotStart(uint32_t seed);
// Once per frame, before ToyFrame: moves the pointer and holds or lifts the brush.
void AutopilotStep();
// A real key or button press: the brush is lifted and left to the user.
void AutopilotStop();
