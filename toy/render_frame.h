// What the drawing files of a frame share: where a string's outline points
// and dots lie, and the frame's record of what it finds once of the field
// while drawing it (nothing moves the heights then). Not for callers outside
// toy/render*.
#pragma once
#include <math.h>
#include <stdint.h>
#include "canvas/rect_draw.h"
#include "toy/field.h"
#include "toy/toy.h"
#include "vector/path.h"

// A string's outline lies at most this far below its rest line, so that it
// starts no lower than the bottom of the band above it.
const float LOWEST_DISPLACEMENT = (float)(ROW_SPACING - BAND_DEPTH);

// Beyond this the path builder clips in double precision; the hidden parts
// of bands are only left out where every outline point is converted plainly.
const float PLAIN_LIMIT = 15000.0f;

// The bottom of a band is cut per span of this many string segments, each
// span as deep as the next band leaves it visible there.
const int SPAN_MASSES = 4;
const int SPAN_PIXELS = SPAN_MASSES * COLUMN_SPACING;

inline const float* StringHeights(int r) { return waveField.heights + (int64_t)r * waveField.columns; }
inline int RestY(int r) { return waveField.topRowY + ROW_SPACING * r; }

// The y of mass c's outline point on a string resting at `rest`.
inline float StringY(const float* heights, int c, float rest) {
    float d = HEIGHT_SCALE * heights[c];
    if (d < LOWEST_DISPLACEMENT) d = LOWEST_DISPLACEMENT;
    return rest - d;
}

// The pixel row an outline point lands in is floor(y + 0.5), the row of its
// cells. Only taken of plain points (|y| <= PLAIN_LIMIT), where the
// truncation is exact.
inline int PointRow(float y) {
    float t = y + 0.5f;
    int i = (int)t;
    return i - (t < (float)i);
}

// The dot on mass c of a string resting at `rest`: its centre's y before it
// is rounded to a row, and its radius.
struct Dot {
    float y, radius;
};
inline Dot DotOf(const float* heights, int c, float rest) {
    float d = HEIGHT_SCALE * heights[c];
    return {rest - d, fabsf(d * 0.01f) + 0.5f};
}
// The row of a dot's centre. Far outside the viewport a dot is culled anyway;
// the bound keeps the conversion defined.
inline int32_t DotRow(Dot dot) {
    float y = dot.y;
    if (!(y > -1.0e6f)) y = -1.0e6f;
    if (y > 1.0e6f) y = 1.0e6f;
    return (int32_t)y;
}

// The rows a dot may draw in: its centre's row and as many either side as its
// radius reaches, rounded. Absurd radii are bounded, which keeps the sums in
// 32 bits for centres within a million.
inline void DotRows(Dot dot, int32_t* top, int32_t* bottom) {
    float radius = dot.radius;
    if (!(radius < 16777216.0f)) radius = 16777216.0f;
    int32_t reach = (int32_t)(radius + 0.5f), centre = DotRow(dot);
    *top = centre - reach;
    *bottom = centre + reach;
}

// Plainness is found once a frame for up to this many strings, and where
// asked past them.
const int PLAIN_CACHE = 4096;

// A dot as a stripe draws it: its centre's row and its radius.
struct SharedDot {
    int32_t row;
    float radius;
};
const int32_t DOT_RUN = 32;

// A string of a frame drawn in stripes, built once by the threads together
// (a share of the strings each) before they draw: its band's fills, its dots
// with the rows each run of DOT_RUN of them reaches. The arrays are sized
// once for the field; a string whose band does not fit its record is built
// by every stripe that draws it.
struct SharedString {
    PathRecord band;
    SharedDot* dots = nullptr;
    int32_t* dotRunRows = nullptr;  // top and bottom row of each run
    int32_t dotCount = 0;           // 0 without dots
};

// A frame's record of the field it draws, filled by BeginFrameRecord: whether
// bands can be cut at this size and which bands are plain (see
// FindBandPlain). Read-only while the frame is drawn.
struct FrameRecord {
    int32_t spans;      // spans of SPAN_MASSES segments along a string
    int32_t cutsFit;    // CutsFit
    int32_t plainRows;  // strings whose plainness `plain` holds
    uint8_t plain[PLAIN_CACHE];
    // For a frame drawn in stripes: the first and last viewport row that
    // each of the first reachRows strings draws in (its band, its dots).
    int32_t reachRows;
    int32_t reach[2 * PLAIN_CACHE];
    // For a frame drawn in stripes: the first sharedRows strings as built
    // once for all the stripes (none unless set).
    SharedString* shared;
    int32_t sharedRows;
};

void BeginFrameRecord(FrameRecord* frame);
// BeginFrameRecord in two steps, for a frame whose threads find the bands'
// plainness a share each: the record without it, then bands first..end - 1.
void StartFrameRecord(FrameRecord* frame);
void FindPlainBands(FrameRecord* frame, int first, int end);
// For strings first..end - 1: their plainness, those below sharedRows built
// into their shared records with `recorder` (a thread's own), and the reach
// of those the record has room for; reachRows is the caller's to set.
void ShareStrings(FrameRecord* frame, PathFiller& recorder, int first, int end);
// The rows string r may change from one frame to the next: those of its
// outline points and of its dots (render_memory.cpp).
void StringRows(int r, int32_t* first, int32_t* last);
int FindBandPlain(int r);
inline int BandIsPlain(const FrameRecord& frame, int r) {
    return r < frame.plainRows ? frame.plain[r] : FindBandPlain(r);
}

// render_bands.cpp: the bands of the rows already moved and their dots, their
// paths filled by `filler` and the dots drawn with `discs` (a thread's own;
// null: the drawing thread's).
struct PathFiller;
struct DiscRoutines;
void DrawMovedField(const FrameRecord& frame, PathFiller& filler, DiscRoutines* discs);
// render_showing.cpp: the pixels whose darkened value can still show once the
// frame is drawn, as rectangles handed to visit(context, rect) from top to bottom.
typedef void (*ShowingVisitor)(void* context, ViewRect rect);
void ForEachShowingRect(const FrameRecord& frame, ShowingVisitor visit, void* context);
void DarkenShowing(const FrameRecord& frame);
