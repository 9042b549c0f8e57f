// The frame rate and the load as XScreenSaver's hacks show them with --fps:
// two lines of the framework's own font on black, in the lower left corner of
// what shows of the canvas. The box is painted into the back buffer just
// before a present and the pixels under it are put back right after, so that
// the picture the toy keeps from frame to frame never holds it, and a run
// without it draws nothing of it.
#pragma once
#include <stdint.h>

extern int frameRateShown;  // FrameRateStart succeeded and no Stop since
void FrameRateStart();
void FrameRateStop();
// A frame played at `now` (seconds, on a clock that only goes forward): 1
// when the text changed, once a second.
int FrameRateCount(double now);
// Seconds the front end slept or waited for the next frame's turn: the load
// is the share of the time that was not waited.
void FrameRateIdle(double seconds);
// Paints the box whose lower left corner is at canvas column `left` above
// canvas row `bottom` (the first row below what shows), the corner's margin
// inside that; gives its rows as a band (first row, rows) and its columns
// [boxLeft, boxRight). 0 when it shows nothing (no text yet, no room).
int PaintFrameRate(int left, int bottom, int32_t band[2], int* boxLeft, int* boxRight);
// Puts the toy's pixels back under the box.
void UnpaintFrameRate();
