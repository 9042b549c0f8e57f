// The path builder: collects the points of the current subpath in floating
// point and, when the subpath ends, converts it to 24.8 fixed point and hands
// its edges to the polygon rasterizer. Subpaths gather in the rasterizer until
// PathFill sweeps them all together under the even-odd rule.
//
// The rasterizer multiplies 24.8 differences by 256 in 32 bits, which holds
// for coordinates within +-PATH_EXACT_RANGE pixels of the viewport origin. A subpath reaching beyond is clipped in double
// precision to that square first: outside pieces are pressed onto its border,
// left and right as vertical edges (their cover still reaches the pixels to the
// right), above and below as horizontal ones (which add nothing), so every
// pixel inside keeps its exact coverage. A subpath with a NaN or infinite
// coordinate has no meaning and is dropped.
#include "vector/path.h"
#include <math.h>
#include <stdlib.h>
#include "base/memory.h"
#include "canvas/canvas.h"
#include "canvas/coverage.h"
#include "vector/rasterizer.h"

PathFiller pathFiller = {&rasterizer, &coverageWriters};

static const uint32_t POINT_GRANULARITY = 4096;

static void AppendPoint(PathFiller& s, float x, float y) {
    if (s.count == s.capacity) {
        unsigned needed = (unsigned)(s.count + 1) * (unsigned)sizeof(PathPoint);
        PathPoint* grown = (PathPoint*)GrowBuffer(s.points, needed, POINT_GRANULARITY,
                                                  (unsigned)s.capacity * (unsigned)sizeof(PathPoint));
        if (!grown || lastGrowCapacity == 0) {
            // GrowBuffer has reported it and kept the old array; the subpath is lost.
            s.invalid = 1;
            return;
        }
        s.points = grown;
        s.capacity = (int32_t)(lastGrowCapacity / sizeof(PathPoint));
    }
    if (!isfinite(x) || !isfinite(y)) s.invalid = 1;
    if (x > s.maxX) s.maxX = x;
    if (x < s.minX) s.minX = x;
    if (y > s.maxY) s.maxY = y;
    if (y < s.minY) s.minY = y;
    s.points[s.count].x = x;
    s.points[s.count].y = y;
    s.count++;
}

void PathMoveTo(PathFiller& f, float x, float y) {
    FlushSubpath(f);
    AppendPoint(f, x, y);
}

void PathLineTo(PathFiller& f, float x, float y) { AppendPoint(f, x, y); }

static inline int32_t FixedFromFloat(float v) { return (int32_t)((v + 0.5f) * 256.0f); }

static inline double Clamp(double v) {
    return v < -PATH_EXACT_RANGE ? -PATH_EXACT_RANGE : v > PATH_EXACT_RANGE ? PATH_EXACT_RANGE : v;
}

// Adds the edge's crossing of the line v = limit (if it crosses it strictly
// between its ends) to the sorted crossing parameters.
static void AddCrossing(double a, double b, double limit, double* t, int* n) {
    if ((a < limit && b > limit) || (a > limit && b < limit)) {
        double u = (limit - a) / (b - a);
        int i = (*n)++;
        while (i > 0 && t[i - 1] > u) {
            t[i] = t[i - 1];
            i--;
        }
        t[i] = u;
    }
}

// One edge of a subpath that leaves the safe square: split where it crosses a
// border line, every piece's end pressed onto the square.
static void AddClippedEdge(PolygonRasterizer& r, PathPoint from, PathPoint to) {
    double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    double t[4];
    int n = 0;
    AddCrossing(x0, x1, -PATH_EXACT_RANGE, t, &n);
    AddCrossing(x0, x1, PATH_EXACT_RANGE, t, &n);
    AddCrossing(y0, y1, -PATH_EXACT_RANGE, t, &n);
    AddCrossing(y0, y1, PATH_EXACT_RANGE, t, &n);
    for (int i = 0; i < n; i++) {
        double x = Clamp(x0 + (x1 - x0) * t[i]);
        double y = Clamp(y0 + (y1 - y0) * t[i]);
        AddEdgeTo(r, (int32_t)((x + 0.5) * 256.0), (int32_t)((y + 0.5) * 256.0));
    }
    AddEdgeTo(r, FixedFromFloat((float)Clamp(x1)), FixedFromFloat((float)Clamp(y1)));
}

void FlushSubpath(PathFiller& s) {
    PolygonRasterizer& r = *s.raster;
    // Rows run from y - 0.5 to y + 0.5: a subpath wholly above or below the
    // rows that may change draws nothing.
    int discard = s.count < 2 || s.invalid || s.maxX < -0.5f || s.minX > canvas.viewEdgeX ||
                  s.maxY < (float)canvas.clipTop - 0.5f || s.minY > (float)canvas.clipBottom + 0.5f;
    if (!discard) {
        const PathPoint* p = s.points;
        if (s.minX >= -PATH_EXACT_RANGE && s.maxX <= PATH_EXACT_RANGE && s.minY >= -PATH_EXACT_RANGE && s.maxY <= PATH_EXACT_RANGE) {
            // Each further point: skipped when it repeats the current one,
            // otherwise an edge to it.
            BeginSubpath(r, FixedFromFloat(p[0].x), FixedFromFloat(p[0].y));
            for (int32_t i = 1; i < s.count; i++)
                AddEdgeTo(r, FixedFromFloat(p[i].x), FixedFromFloat(p[i].y));
        } else {
            // The closing edge is clipped here too, so it ends on the start.
            BeginSubpath(r, FixedFromFloat((float)Clamp(p[0].x)), FixedFromFloat((float)Clamp(p[0].y)));
            for (int32_t i = 1; i < s.count; i++) AddClippedEdge(r, p[i - 1], p[i]);
            AddClippedEdge(r, p[s.count - 1], p[0]);
        }
        s.pending = 1;
    }
    s.count = 0;
    s.invalid = 0;
    s.minX = s.minY = 100000.0f;
    s.maxX = s.maxY = -100000.0f;
}

void PathFill(PathFiller& f, Argb colour, int mode) {
    FlushSubpath(f);
    if (f.pending) {
        SelectCoverageWriters(*f.writers, mode & 15);
        SweepCells(*f.raster, colour, *f.writers);
    }
    f.pending = 0;
}

void FreePathBuffers(PathFiller& f) {
    free(f.points);
    f.points = nullptr;
    f.count = 0;
    f.capacity = 0;
    FreeRasterizerBuffers(*f.raster);
}

void PathMoveTo(float x, float y) { PathMoveTo(pathFiller, x, y); }
void PathLineTo(float x, float y) { PathLineTo(pathFiller, x, y); }
void PathFill(Argb colour, int mode) { PathFill(pathFiller, colour, mode); }
void FlushSubpath() { FlushSubpath(pathFiller); }
void FreePathBuffers() { FreePathBuffers(pathFiller); }
