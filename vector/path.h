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

struct FixedPoint {
    int32_t x, y;  // 24.8, as the rasterizer takes them
};

// A path built once and filled by several threads, each into the rows of its
// own rasterizer record (FillRecordedPath): its subpaths' points as the
// rasterizer takes them, and for every run of RECORDED_RUN edges the rows its
// points reach, so that a record narrowed to other rows passes the run over
// in one step. The arrays are the caller's, of a fixed size; a path that does
// not fit marks the record full, and the caller builds it the ordinary way.
const int32_t RECORDED_RUN = 16;
const int32_t MAX_RECORDED_SUBPATHS = 4;
const int32_t MAX_RECORDED_FILLS = 2;

struct RecordedSubpath {
    int32_t first, count;  // its points (the closing edge back to the first is implied)
    int32_t firstRun;      // its first run's row pair
    float minY, maxY;      // as the path builder tests them against the row clip
};

struct RecordedFill {
    int32_t firstSubpath, subpaths;
    Argb colour;
    int32_t mode;
};

struct PathRecord {
    FixedPoint* points = nullptr;
    int32_t pointCount = 0, pointCapacity = 0;
    int32_t* runRows = nullptr;  // top and bottom row of each run
    int32_t runCount = 0, runCapacity = 0;
    RecordedSubpath subpaths[MAX_RECORDED_SUBPATHS];
    int32_t subpathCount = 0;
    RecordedFill fills[MAX_RECORDED_FILLS];
    int32_t fillCount = 0;
    int32_t top = 0, bottom = -1;  // the rows of all its points
    int32_t full = 0;              // something did not fit: not to be filled from
};

// The arrays for paths of up to `points` points; 0 when they cannot be had.
int AllocatePathRecord(PathRecord& record, int32_t points);
void FreePathRecord(PathRecord& record);
// Empties the record for the next path.
void ClearPathRecord(PathRecord& record);

// One thread's path builder: the subpath being built, and the rasterizer
// record and the coverage writers that its fills use (a thread of its own
// needs its own of both). With `record` set, subpaths and fills go there in
// place of the rasterizer.
struct PathFiller {
    PolygonRasterizer* raster;
    CoverageWriters* writers;
    PathRecord* record = nullptr;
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
// Every fill of the record, through f's rasterizer record and writers (no
// subpath of f's own may be open), as f would fill the same path built anew.
void FillRecordedPath(PathFiller& f, const PathRecord& record);
// Fill i of the record alone.
void FillRecordedFill(PathFiller& f, const PathRecord& record, int32_t i);

// The same with pathFiller.
void PathMoveTo(float x, float y);
void PathLineTo(float x, float y);
void PathFill(Argb colour, int mode);
void FlushSubpath();
// Program exit: the point array and the rasterizer's arrays are freed.
void FreePathBuffers();
