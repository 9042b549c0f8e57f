// The field's step while every height and velocity is a small whole number of
// 2^-149 (the subnormal noise a touched field ends in), done in integers with
// the same results to the bit. For field.cpp.
#pragma once
#include <stdint.h>

// Units of 2^-149 the quiet step takes in any height or velocity.
const int QUIET_LIMIT = 2047;
const int QUIET_MAX_ALONG = 16;  // neighbours along a string it takes
const int QUIET_MAX_ACROSS = 4;  // and across

// The int16 room the quiet step needs for a field of that size, in floats.
int64_t QuietRoom(int32_t rows, int32_t columns);
// Gives the quiet step its room (null: none, it never runs); forgets its tables.
void SetQuietRoom(float* room);
// The step of StepWaveField and every row's IntegrateRow at once, with
// `along` and `across` neighbours on each side, if every height and velocity
// is within QUIET_LIMIT units and the constants allow; returns 0, having
// changed nothing, otherwise. *differ: whether it changed any height or
// velocity.
int QuietStep(int along, int across, int* differ);
