// The pixel scale of the Linux program: the toy drawn at 1 / scale of the
// window's size, and each of its pixels shown as a block of scale x scale
// window pixels, so that the window shows the Windows program's frame at the
// smaller size, pixel for pixel, only larger.
#pragma once
#include <stdint.h>

const int MAX_SCALE = 8;

// The scale for a display of this many dots per inch: the nearest whole
// multiple of 96 (halves down), from 1 to 4; 1 when the DPI is unknown (0).
int ScaleForDpi(float dpi);
// The display's DPI as X reports it: the Xft.dpi resource where the desktop
// set one, else the default screen's size in millimetres; 0 when neither.
float DisplayDpi();

// The toy's screen side for a window side: every window pixel shows one of
// its pixels, the last block cut at the window's edge.
inline int ScaledSide(int windowSide, int scale) { return (windowSide + scale - 1) / scale; }

// The toy's coordinate of a window coordinate, also left of or above the
// window (a pointer held outside it): the block it falls in.
inline int ToyCoordinate(int windowCoordinate, int scale) {
    return windowCoordinate >= 0 ? windowCoordinate / scale : -((scale - 1 - windowCoordinate) / scale);
}

// Window columns left .. right - 1 of one window row from a row of the
// canvas: dst is the window row, src the canvas pixel shown at window column
// 0; window column x shows src[x / scale].
void ScaleRow(uint32_t* dst, const uint32_t* src, int left, int right, int scale);

// The intro's picture (the logo, the address under it, the line at the
// bottom) needs this much of the toy's screen. In a smaller window the toy
// draws the intro on a larger screen of the window's shape, shown reduced:
// window pixel x shows the canvas pixel (x * step) >> 16, step in 1/65536ths
// of a canvas pixel per window pixel.
const int INTRO_WIDTH = 672;
const int INTRO_HEIGHT = 368;
// The step for a window of this size at this scale; 0 when the intro fits.
uint32_t IntroShrinkStep(int windowWidth, int windowHeight, int scale);
// The toy's screen side for a window side shown reduced by step.
inline int ShrunkSide(int windowSide, uint32_t step) { return (int)(((int64_t)windowSide * step + 65535) >> 16); }
// As ScaleRow, each window column x showing src[(x * step) >> 16].
void ShrinkRow(uint32_t* dst, const uint32_t* src, int left, int right, uint32_t step);

// The window columns left .. right - 1 that show canvas columns x .. x +
// width - 1, the canvas's column offsetX at the window's left edge, cut to
// the window; 0 when none of them shows.
int WindowColumns(int x, int width, int offsetX, int scale, int windowWidth, int* left, int* right);
