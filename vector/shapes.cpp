// Shapes built on the polygon fill and the discs: rectangles with circular
// corners, outlined as polygon arcs whose vertex count grows with the radius,
// and images drawn as grids of discs, one per pixel.
#include "vector/shapes.h"
#include "vector/shapes_internal.h"
#include <math.h>
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "vector/path.h"

static const double PI = 3.14159265358979323846;

// Vertices for a full circle: 12 below radius 4, 16 below 7, then a curve that
// rises steeply and flattens toward 364 at radius 2000; 360 beyond. A NaN
// radius counts as a small one.
int32_t ArcSegments(float radius) {
    if (!(radius >= 4.0f)) return 12;
    if (radius < 7.0f) return 16;
    if (radius > 2000.0f) return 360;
    float a = (radius - 7.0f) * 0.000501756148878485f;
    float b = (1.0f - a) * 0.25f + a;
    float q = b != 0.0f ? a / b : 0.0f;
    return (int32_t)(q * 344.0f + 16.0f + 4.0f) & ~3;
}

// Outline from the left end of the top-left arc, clockwise on screen; the
// implied closing edge of the path forms the left side.
void FillRoundedRect(float left, float top, float right, float bottom, float radius, Argb colour, int mode) {
    float minX = left < right ? left : right, maxX = left < right ? right : left;
    float minY = top < bottom ? top : bottom, maxY = top < bottom ? bottom : top;
    if (maxX < -0.5f || minX > canvas.viewEdgeX || maxY < -0.5f || minY > canvas.viewEdgeY) return;

    int32_t k = ArcSegments(radius) / 4 + 1;
    float step = (float)(2.0 * PI / (double)(4 * k));
    float cxL = left + radius, cxR = right - radius;
    float cyT = top + radius, cyB = bottom - radius;
    const float centreX[4] = {cxL, cxR, cxR, cxL};
    const float centreY[4] = {cyT, cyT, cyB, cyB};
    PathMoveTo(cxL - radius, cyT);
    for (int32_t corner = 0; corner < 4; corner++) {
        for (int32_t i = corner == 0 ? 1 : 0; i <= k; i++) {
            float angle = (float)(i + corner * k) * step;
            float c = (float)cos((double)angle);
            float s = (float)sin((double)angle);
            PathLineTo(centreX[corner] - c * radius, centreY[corner] - s * radius);
        }
    }
    PathFill(colour, mode);
}

// Disc centres are rounded down, so a grid moved past the left or top edge
// keeps its spacing; centres beyond the 32-bit range cannot be drawn and are
// skipped.
void DrawDotMatrix(int32_t x, int32_t y, int32_t mode, int32_t width, int32_t height, const Argb* pixels,
                   int32_t dotSize, int32_t dotGap, int32_t rowShift) {
    if (width <= 0 || height <= 0 || !pixels) return;
    float radius = (float)dotSize * 0.5f;
    int64_t step = (int64_t)dotSize + dotGap;
    int64_t x0 = (int64_t)floor((double)x + ((double)radius + 0.501));
    int64_t y0 = (int64_t)floor((double)y + ((double)radius + 0.501));
    for (int32_t i = 0; i < height; i++) {
        int64_t cy = y0 + (int64_t)i * step;
        int64_t rowX = x0 + (int64_t)rowShift * (height - 1 - i);
        if (cy < INT32_MIN || cy > INT32_MAX) continue;
        const Argb* line = pixels + (size_t)i * (size_t)width;
        for (int32_t j = 0; j < width; j++) {
            int64_t cx = rowX + (int64_t)j * step;
            if (cx < INT32_MIN || cx > INT32_MAX) continue;
            DrawDisc((int32_t)cx, (int32_t)cy, radius, line[j], mode);
        }
    }
}
