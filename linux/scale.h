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

// The window columns left .. right - 1 that show canvas columns x .. x +
// width - 1, the canvas's column offsetX at the window's left edge, cut to
// the window; 0 when none of them shows.
int WindowColumns(int x, int width, int offsetX, int scale, int windowWidth, int* left, int* right);
