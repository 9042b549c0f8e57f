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

// Where a converted subpath goes: straight to the rasterizer, or into a record.
struct RasterSink {
    PolygonRasterizer& r;
    void Begin(int32_t x, int32_t y) { BeginSubpath(r, x, y); }
    void To(int32_t x, int32_t y) { AddEdgeTo(r, x, y); }
};

// (The place and the end in locals: stores through the record's pointer
// would otherwise make the compiler read its count back after each point.)
struct RecordSink {
    FixedPoint* next;
    FixedPoint* end;
    int full;
    void Begin(int32_t x, int32_t y) { To(x, y); }
    void To(int32_t x, int32_t y) {
        if (next == end) {
            full = 1;
            return;
        }
        *next++ = {x, y};
    }
};

// One edge of a subpath that leaves the safe square: split where it crosses a
// border line, every piece's end pressed onto the square.
template <typename Sink>
static void AddClippedEdge(Sink& sink, PathPoint from, PathPoint to) {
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
        sink.To((int32_t)((x + 0.5) * 256.0), (int32_t)((y + 0.5) * 256.0));
    }
    sink.To(FixedFromFloat((float)Clamp(x1)), FixedFromFloat((float)Clamp(y1)));
}

template <typename Sink>
static void ConvertSubpath(const PathFiller& s, Sink& sink) {
    const PathPoint* p = s.points;
    if (s.minX >= -PATH_EXACT_RANGE && s.maxX <= PATH_EXACT_RANGE && s.minY >= -PATH_EXACT_RANGE && s.maxY <= PATH_EXACT_RANGE) {
        // Each further point: skipped when it repeats the current one,
        // otherwise an edge to it.
        sink.Begin(FixedFromFloat(p[0].x), FixedFromFloat(p[0].y));
        for (int32_t i = 1; i < s.count; i++) sink.To(FixedFromFloat(p[i].x), FixedFromFloat(p[i].y));
    } else {
        // The closing edge is clipped here too, so it ends on the start.
        sink.Begin(FixedFromFloat((float)Clamp(p[0].x)), FixedFromFloat((float)Clamp(p[0].y)));
        for (int32_t i = 1; i < s.count; i++) AddClippedEdge(sink, p[i - 1], p[i]);
        AddClippedEdge(sink, p[s.count - 1], p[0]);
    }
}

// The subpath into the record, with the rows of each run of its edges.
static void RecordSubpath(const PathFiller& s, PathRecord& record) {
    if (record.subpathCount == MAX_RECORDED_SUBPATHS) record.full = 1;
    if (record.full) return;
    const int32_t first = record.pointCount;
    RecordSink sink = {record.points + first, record.points + record.pointCapacity, 0};
    ConvertSubpath(s, sink);
    record.pointCount = (int32_t)(sink.next - record.points);
    if (sink.full) record.full = 1;
    if (record.full) return;
    RecordedSubpath& sub = record.subpaths[record.subpathCount++];
    sub = {first, record.pointCount - first, record.runCount, s.minY, s.maxY};
    const FixedPoint* p = record.points + first;
    for (int32_t k = 0; k + 1 < sub.count; k += RECORDED_RUN) {
        if (record.runCount == record.runCapacity) {
            record.full = 1;
            return;
        }
        const int32_t end = k + RECORDED_RUN < sub.count - 1 ? k + RECORDED_RUN : sub.count - 1;
        int32_t top = p[k].y >> 8, bottom = top;
        for (int32_t i = k + 1; i <= end; i++) {
            const int32_t row = p[i].y >> 8;
            if (row < top) top = row;
            if (row > bottom) bottom = row;
        }
        record.runRows[2 * record.runCount] = top;
        record.runRows[2 * record.runCount + 1] = bottom;
        record.runCount++;
        if (record.top > record.bottom) {
            record.top = top;
            record.bottom = bottom;
        } else {
            if (top < record.top) record.top = top;
            if (bottom > record.bottom) record.bottom = bottom;
        }
    }
}

void FlushSubpath(PathFiller& s) {
    // Rows run from y - 0.5 to y + 0.5: a subpath wholly above or below the
    // rows that may change draws nothing. (A record is tested by each thread
    // that fills from it, against its own rows.)
    int discard = s.count < 2 || s.invalid || s.maxX < -0.5f || s.minX > canvas.viewEdgeX ||
                  (!s.record && (s.maxY < (float)rowClip.top - 0.5f || s.minY > (float)rowClip.bottom + 0.5f));
    if (!discard) {
        if (s.record) {
            RecordSubpath(s, *s.record);
        } else {
            RasterSink sink = {*s.raster};
            ConvertSubpath(s, sink);
        }
        s.pending = 1;
    }
    s.count = 0;
    s.invalid = 0;
    s.minX = s.minY = 100000.0f;
    s.maxX = s.maxY = -100000.0f;
}

// The fill of the subpaths recorded since the last one.
static void RecordFill(PathRecord& record, Argb colour, int mode) {
    if (record.fillCount == MAX_RECORDED_FILLS) record.full = 1;
    if (record.full) return;
    int32_t first = 0;
    for (int32_t i = 0; i < record.fillCount; i++) first += record.fills[i].subpaths;
    record.fills[record.fillCount++] = {first, record.subpathCount - first, colour, mode};
}

void PathFill(PathFiller& f, Argb colour, int mode) {
    FlushSubpath(f);
    if (f.pending && f.record) {
        RecordFill(*f.record, colour, mode);
    } else if (f.pending) {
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

int AllocatePathRecord(PathRecord& record, int32_t points) {
    FreePathRecord(record);
    if (points < 2 || points > (1 << 24)) return 0;
    const int32_t runs = points / RECORDED_RUN + MAX_RECORDED_SUBPATHS;
    record.points = (FixedPoint*)malloc((size_t)points * sizeof(FixedPoint));
    record.runRows = (int32_t*)malloc((size_t)runs * 2 * sizeof(int32_t));
    if (!record.points || !record.runRows) {
        FreePathRecord(record);
        return 0;
    }
    record.pointCapacity = points;
    record.runCapacity = runs;
    ClearPathRecord(record);
    return 1;
}

void FreePathRecord(PathRecord& record) {
    free(record.points);
    free(record.runRows);
    record = PathRecord{};
    record.full = 1;
}

void ClearPathRecord(PathRecord& record) {
    record.pointCount = record.runCount = record.subpathCount = record.fillCount = 0;
    record.top = 0;
    record.bottom = -1;
    record.full = record.points == nullptr;
}

// A vertical edge gives the same cells split anywhere along it (each row's
// cell adds the heights of its pieces there): one that reaches past the rows
// of a record narrowed to them is split at their top boundary and one step
// above their bottom one, so that the rasterizer walks the part in the rows
// as a whole vertical edge, not row by row as the part of an edge that
// leaves them. (Along a band's sides these are the long edges that cross
// the rows of several records.)
static inline void AddEdgeInRows(PolygonRasterizer& r, FixedPoint from, FixedPoint to, int64_t top, int64_t end) {
    if (from.x == to.x) {
        if (from.y < to.y) {
            if (from.y < top && to.y > top) AddEdgeTo(r, to.x, (int32_t)top);
            if (to.y >= end && from.y < end - 1 && end - 1 > top) AddEdgeTo(r, to.x, (int32_t)(end - 1));
        } else {
            if (from.y >= end && to.y < end - 1 && end - 1 > top) AddEdgeTo(r, to.x, (int32_t)(end - 1));
            if (from.y > top && to.y < top) AddEdgeTo(r, to.x, (int32_t)top);
        }
    }
    AddEdgeTo(r, to.x, to.y);
}

// A record narrowed to rows stores no cell outside them, and the cells it
// stores in them do not depend on the way an outline takes outside them from
// one point there to another on the same side: so a run of edges whose points
// all lie above the rows, or all below, is walked as the one edge from its
// first point to its last, which lies on that side too.
static void WalkRecordedSubpath(PolygonRasterizer& r, const PathRecord& record, const RecordedSubpath& s) {
    const FixedPoint* p = record.points + s.first;
    const int32_t* rows = record.runRows + 2 * s.firstRun;
    const int32_t firstRow = r.firstRow, lastRow = r.lastRow;
    // The rows' top and the boundary below them in 24.8, clamped so that
    // every split point is a coordinate.
    const int64_t top = firstRow < -8388608 ? -2147483647 - 1 : (int64_t)firstRow * 256;
    const int64_t end = lastRow >= 8388607 ? 2147483647 : ((int64_t)lastRow + 1) * 256;
    BeginSubpath(r, p[0].x, p[0].y);
    for (int32_t k = 0; k + 1 < s.count; k += RECORDED_RUN, rows += 2) {
        const int32_t last = k + RECORDED_RUN < s.count - 1 ? k + RECORDED_RUN : s.count - 1;
        if (rows[1] < firstRow || rows[0] > lastRow) {
            AddEdgeTo(r, p[last].x, p[last].y);
            continue;
        }
        for (int32_t i = k + 1; i <= last; i++) AddEdgeInRows(r, p[i - 1], p[i], top, end);
    }
    // The closing edge too (a band's side is one), which leaves the
    // rasterizer's own closing edge empty.
    AddEdgeInRows(r, p[s.count - 1], p[0], top, end);
}

void FillRecordedFill(PathFiller& f, const PathRecord& record, int32_t i) {
    if (record.full || i < 0 || i >= record.fillCount) return;
    const float top = (float)rowClip.top - 0.5f, bottom = (float)rowClip.bottom + 0.5f;
    const RecordedFill& fill = record.fills[i];
    int pending = 0;
    for (int32_t k = fill.firstSubpath; k < fill.firstSubpath + fill.subpaths; k++) {
        const RecordedSubpath& s = record.subpaths[k];
        if (s.maxY < top || s.minY > bottom) continue;
        WalkRecordedSubpath(*f.raster, record, s);
        pending = 1;
    }
    if (pending) {
        SelectCoverageWriters(*f.writers, fill.mode & 15);
        SweepCells(*f.raster, fill.colour, *f.writers);
    }
}

void FillRecordedPath(PathFiller& f, const PathRecord& record) {
    for (int32_t i = 0; i < record.fillCount; i++) FillRecordedFill(f, record, i);
}

void PathMoveTo(float x, float y) { PathMoveTo(pathFiller, x, y); }
void PathLineTo(float x, float y) { PathLineTo(pathFiller, x, y); }
void PathFill(Argb colour, int mode) { PathFill(pathFiller, colour, mode); }
void FlushSubpath() { FlushSubpath(pathFiller); }
void FreePathBuffers() { FreePathBuffers(pathFiller); }
