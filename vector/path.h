// The path builder: float outlines in viewport pixels (integers are pixel
// centres), filled anti-aliased under the even-odd rule.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

// Within +-PATH_EXACT_RANGE pixels of the viewport origin every vertex keeps its
// exact 24.8 place; a subpath reaching beyond is clipped to that square first.
const float PATH_EXACT_RANGE = 16000.0f;

struct PolygonRasterizer;
struct CoverageWriters;

struct PathPoint {
    float x, y;
};

// One thread's path builder: the subpath being built, and the rasterizer
// record and the coverage writers that its fills use (a thread of its own
// needs its own of both).
struct PathFiller {
    PolygonRasterizer* raster;
    CoverageWriters* writers;
    PathPoint* points = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    float minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
    int32_t pending = 0;  // subpaths wait in the rasterizer for the fill
    int32_t invalid = 0;  // a point was not finite or could not be stored
};

// The drawing thread's: the record rasterizer and the selected coverageWriters.
extern PathFiller pathFiller;

void PathMoveTo(PathFiller& f, float x, float y);
void PathLineTo(PathFiller& f, float x, float y);
void PathFill(PathFiller& f, Argb colour, int mode);
void FlushSubpath(PathFiller& f);
// The point array and the rasterizer's arrays freed; the filler stays usable.
void FreePathBuffers(PathFiller& f);

// The same with pathFiller.
void PathMoveTo(float x, float y);
void PathLineTo(float x, float y);
void PathFill(Argb colour, int mode);
void FlushSubpath();
// Program exit: the point array and the rasterizer's arrays are freed.
void FreePathBuffers();
