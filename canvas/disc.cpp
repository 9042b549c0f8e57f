// Anti-aliased discs. A disc of radius r centred on pixel (cx, cy) is drawn by
// walking one eighth of its circle, i = 1, 2, ... while i is below the previous
// extent o = trunc(sqrt(r² - i²) + 0.5), and mirroring every step eight ways:
// the rows at distance i get a full interior run and two edge pixels whose
// coverage is the fraction of the extent; the same step across the diagonal
// gives the edge pixels at distance i of the rows at distance o, and when o has
// just dropped that row's interior run as well. The centre row and the four
// tips of the centre cross are drawn first. No pixel is written twice, so the
// additive modes add exactly once.
//
// Each blend mode has a set of seven routines (one pixel, the cross, the four
// corners of a 3 × 3 disc, one octant step, and clipped forms of the last
// three) and one more form of the cross for the row clip, built from the
// mode's coverage pixel writer and run kernel and chosen once per call. The
// routines take pixel addresses from the row table.
#include "canvas/disc.h"
#include "canvas/disc_internal.h"
#include "canvas/pixel_rules.h"
#include <math.h>
#include "canvas/canvas.h"
#include "canvas/blend_routines.h"
#include "canvas/coverage.h"

// Beyond 2^24 pixels single precision no longer resolves a pixel, and all
// derived coordinates still fit in int32 after culling.
static const float MAX_DISC_RADIUS = 16777216.0f;

static inline Argb* PixelAddress(int32_t x, int32_t y) { return (Argb*)canvas.rowTable[y] + x; }
static inline uint32_t Inside(int64_t v, int32_t limit) { return v >= 0 && v < limit; }
// Rows are cut to the row clip, which lies within the viewport.
static inline uint32_t InsideRows(int64_t y) { return (uint32_t)RowInClip(y); }
// Rows y0..y1 (within clipTop..clipBottom) all in the clip.
static bool AllRowsInClip(int32_t y0, int32_t y1) {
    if (!canvas.clipRows) return true;
    for (int32_t y = y0; y <= y1; y++)
        if (!canvas.clipRows[y]) return false;
    return true;
}
static inline uint32_t InsideView(int32_t x, int32_t y) {
    return (uint32_t)x < (uint32_t)canvas.viewWidth && InsideRows(y);
}

template <CoveragePixelWriter EDGE>
static void DiscPixelOf(int32_t cx, int32_t cy, Argb colour, uint32_t coverage) {
    EDGE(PixelAddress(cx, cy), colour, coverage);
}

template <CoveragePixelWriter EDGE, RunKernel RUN>
static void DiscCrossOf(int32_t cx, int32_t cy, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Argb colour,
                        uint32_t coverage) {
    Argb* row = PixelAddress(0, cy);
    EDGE(row + x0, colour, coverage);
    EDGE(row + x1, colour, coverage);
    EDGE(PixelAddress(cx, y0), colour, coverage);
    EDGE(PixelAddress(cx, y1), colour, coverage);
    RUN(row + x0 + 1, colour, x1 - x0 - 1);
}

template <CoveragePixelWriter EDGE>
static void DiscCornersOf(int32_t x0, int32_t x1, int32_t y0, int32_t y1, Argb colour, uint32_t coverage) {
    Argb* top = PixelAddress(0, y0);
    Argb* bottom = PixelAddress(0, y1);
    EDGE(top + x0, colour, coverage);
    EDGE(top + x1, colour, coverage);
    EDGE(bottom + x0, colour, coverage);
    EDGE(bottom + x1, colour, coverage);
}

template <CoveragePixelWriter EDGE, RunKernel RUN>
static void DiscOctantStepOf(int32_t xo0, int32_t xo1, int32_t xi0, int32_t xi1, int32_t yo0, int32_t yo1,
                             int32_t yi0, int32_t yi1, Argb colour, uint32_t coverage, int32_t newRow) {
    Argb* upper = PixelAddress(0, yi0);
    Argb* lower = PixelAddress(0, yi1);
    EDGE(upper + xo0, colour, coverage);
    EDGE(upper + xo1, colour, coverage);
    EDGE(lower + xo0, colour, coverage);
    EDGE(lower + xo1, colour, coverage);
    RUN(upper + xo0 + 1, colour, xo1 - xo0 - 1);
    RUN(lower + xo0 + 1, colour, xo1 - xo0 - 1);
    if (xo0 == xi0) return;  // o = i: the step lies on the diagonal
    upper = PixelAddress(0, yo0);
    lower = PixelAddress(0, yo1);
    EDGE(upper + xi0, colour, coverage);
    EDGE(upper + xi1, colour, coverage);
    EDGE(lower + xi0, colour, coverage);
    EDGE(lower + xi1, colour, coverage);
    if (!newRow) return;
    RUN(upper + xi0 + 1, colour, xi1 - xi0 - 1);
    RUN(lower + xi0 + 1, colour, xi1 - xi0 - 1);
}

// The run of row y from column start up to, not including, column end, cut
// to the viewport and the row clip.
template <RunKernel RUN>
static inline void ClippedRun(int32_t y, int32_t start, int32_t end, Argb colour) {
    if (!InsideRows(y)) return;
    if (start < 0) start = 0;
    if (end > canvas.viewWidth) end = canvas.viewWidth;
    if (end > start) RUN(PixelAddress(start, y), colour, end - start);
}

template <CoveragePixelWriter EDGE>
static inline void ClippedEdge(int32_t x, int32_t y, Argb colour, uint32_t coverage) {
    if (InsideView(x, y)) EDGE(PixelAddress(x, y), colour, coverage);
}

template <CoveragePixelWriter EDGE, RunKernel RUN>
static void DiscCrossClippedOf(int32_t cx, int32_t cy, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                               Argb colour, uint32_t coverage, uint32_t visibility) {
    if ((visibility & 0x21) == 0x21) EDGE(PixelAddress(x0, cy), colour, coverage);
    if ((visibility & 0x22) == 0x22) EDGE(PixelAddress(x1, cy), colour, coverage);
    if ((visibility & 0x14) == 0x14) EDGE(PixelAddress(cx, y0), colour, coverage);
    if ((visibility & 0x18) == 0x18) EDGE(PixelAddress(cx, y1), colour, coverage);
    if (visibility & 0x20) ClippedRun<RUN>(cy, x0 + 1, x1, colour);
}

template <CoveragePixelWriter EDGE>
static void DiscCornersClippedOf(int32_t x0, int32_t x1, int32_t y0, int32_t y1, Argb colour,
                                 uint32_t coverage, uint32_t visibility) {
    if ((visibility & 0x5) == 0x5) EDGE(PixelAddress(x0, y0), colour, coverage);
    if ((visibility & 0x6) == 0x6) EDGE(PixelAddress(x1, y0), colour, coverage);
    if ((visibility & 0x9) == 0x9) EDGE(PixelAddress(x0, y1), colour, coverage);
    if ((visibility & 0xA) == 0xA) EDGE(PixelAddress(x1, y1), colour, coverage);
}

template <CoveragePixelWriter EDGE, RunKernel RUN>
static void DiscOctantStepClippedOf(int32_t xo0, int32_t xo1, int32_t xi0, int32_t xi1, int32_t yo0,
                                    int32_t yo1, int32_t yi0, int32_t yi1, Argb colour, uint32_t coverage,
                                    int32_t newRow) {
    ClippedEdge<EDGE>(xo0, yi0, colour, coverage);
    ClippedEdge<EDGE>(xo1, yi0, colour, coverage);
    ClippedEdge<EDGE>(xo0, yi1, colour, coverage);
    ClippedEdge<EDGE>(xo1, yi1, colour, coverage);
    ClippedRun<RUN>(yi0, xo0 + 1, xo1, colour);
    ClippedRun<RUN>(yi1, xo0 + 1, xo1, colour);
    if (xo0 == xi0) return;
    ClippedEdge<EDGE>(xi0, yo0, colour, coverage);
    ClippedEdge<EDGE>(xi1, yo0, colour, coverage);
    ClippedEdge<EDGE>(xi0, yo1, colour, coverage);
    ClippedEdge<EDGE>(xi1, yo1, colour, coverage);
    if (!newRow) return;
    ClippedRun<RUN>(yo0, xi0 + 1, xi1, colour);
    ClippedRun<RUN>(yo1, xi0 + 1, xi1, colour);
}

// One mode's set. EDGE combines the pixel and the clipped cross's tips; WALK_EDGE
// the other edge pixels (they differ only for BLEND_ALPHA, whose alpha scale
// divides by 256 in the first two and by 255 in the rest).
template <CoveragePixelWriter EDGE, CoveragePixelWriter WALK_EDGE, RunKernel RUN>
static constexpr DiscRoutines DISC_SET = {
    0,
    DiscPixelOf<EDGE>,
    DiscCrossOf<WALK_EDGE, RUN>,
    DiscCornersOf<WALK_EDGE>,
    DiscOctantStepOf<WALK_EDGE, RUN>,
    DiscCrossClippedOf<EDGE, RUN>,
    DiscCornersClippedOf<WALK_EDGE>,
    DiscOctantStepClippedOf<WALK_EDGE, RUN>,
    DiscCrossClippedOf<WALK_EDGE, RUN>,
};

constexpr DiscRoutines DISC_COPY = DISC_SET<PixelRuleCopy, PixelRuleCopy, RunKernelCopy>;
constexpr DiscRoutines DISC_ALPHA = DISC_SET<PixelRuleAlpha, PixelRuleAlpha255, RunKernelAlpha>;
constexpr DiscRoutines DISC_ADD = DISC_SET<PixelRuleAdd, PixelRuleAdd, RunKernelAdd>;
constexpr DiscRoutines DISC_SUB = DISC_SET<PixelRuleSub, PixelRuleSub, RunKernelSub>;
constexpr DiscRoutines DISC_MUL = DISC_SET<PixelRuleMul, PixelRuleMul, RunKernelMul>;
constexpr DiscRoutines DISC_SCREEN = DISC_SET<PixelRuleScreen, PixelRuleScreen, RunKernelScreen>;

DiscRoutines discRoutines;

void SelectDiscRoutines(DiscRoutines& set, int32_t mode) {
    if (mode == set.installedMode && set.discPixel) return;
    set = *BlendRoutinesFor(mode).disc;
    set.installedMode = mode;
}

void SelectDiscRoutines(int32_t mode) { SelectDiscRoutines(discRoutines, mode); }

int32_t DiscCornerCoverage(float r2) {
    // NaN, and squares far beyond the 3 × 3 discs this serves (whose result
    // would not fit an int), give no corners either.
    if (!((double)r2 > 0.575) || r2 > 1e7f) return 0;
    float v = (float)(sqrt((double)(r2 - 0.25f)) - 0.5);
    return (int32_t)((double)v * 0.7853981633974483 * (double)v * 255.0);
}

// The extent o of the octant walk at step i, and the coverage of its edge
// pixels. Never below zero under the root, though a running walk stays inside.
static inline int32_t OctantExtent(float r2, int32_t i, uint32_t* coverage) {
    float fi = (float)i;
    float q = r2 - fi * fi;
    float t = sqrtf(q > 0.0f ? q : 0.0f) + 0.5f;
    int32_t o = (int32_t)t;
    *coverage = (uint32_t)(int32_t)((t - (float)o) * 255.0f);
    return o;
}

static void WalkOctant(const DiscRoutines& d, int32_t cx, int32_t cy, int32_t n, float r2, Argb colour) {
    DiscOctantStepRoutine step = d.discOctantStep;
    int32_t previous = n;
    int32_t i = 1;
    do {
        uint32_t coverage;
        int32_t o = OctantExtent(r2, i, &coverage);
        step(cx - o, cx + o, cx - i, cx + i, cy - o, cy + o, cy - i, cy + i, colour, coverage, o != previous);
        previous = o;
        i++;
    } while (i < previous);
}

// Distances k >= 0 at which c - k or c + k lies in 0..size-1: always one interval.
struct Span {
    int64_t lo, hi;
};

static inline Span VisibleDistances(int32_t c, int32_t size) {
    if (c < 0) return {-(int64_t)c, (int64_t)size - 1 - c};
    if (c >= size) return {(int64_t)c - size + 1, c};
    return {0, c > size - 1 - c ? c : size - 1 - c};
}

static inline bool InSpan(int64_t k, Span s) { return k >= s.lo && k <= s.hi; }

// The first step j in lo..hi whose extent is at most bound, or hi + 1 when none
// is: the extent never grows with j.
static int32_t FirstStepWithin(float r2, int32_t lo, int32_t hi, int32_t bound) {
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        uint32_t unused;
        if (OctantExtent(r2, mid, &unused) <= bound)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

// The walk of a partly visible disc. A step that can show nothing (its rows at
// distance i hidden, and its mirrored row hidden or contributing only hidden
// edge pixels) jumps straight to the next step that may show something, so a
// huge disc costs what its visible rows and columns cost, not its radius. The
// steps that run are exactly those of the full walk. (Rows left out of the
// clip's marks between its first and last are cut pixel by pixel.)
static void WalkOctantClipped(const DiscRoutines& d, int32_t cx, int32_t cy, int32_t n, float r2, Argb colour) {
    DiscOctantStepRoutine step = d.discOctantStepClipped;
    const Span rows = VisibleDistances(cy - canvas.clipTop, canvas.clipBottom - canvas.clipTop + 1);
    const Span cols = VisibleDistances(cx, canvas.viewWidth);
    int32_t previous = n;
    int32_t i = 1;
    do {
        uint32_t coverage;
        int32_t o = OctantExtent(r2, i, &coverage);
        int32_t newRow = o != previous;
        bool mirrored = o != i && InSpan(o, rows) && (newRow || InSpan(i, cols));
        if (InSpan(i, rows) || mirrored) {
            step(cx - o, cx + o, cx - i, cx + i, cy - o, cy + o, cy - i, cy + i, colour, coverage, newRow);
            previous = o;
            i++;
            continue;
        }
        if (o <= i + 1) break;  // this was the walk's last step
        int64_t next = o;       // at j >= o the walk has ended
        if (i < rows.lo && rows.lo < next) next = rows.lo;
        if (o > rows.hi) {
            int64_t j = FirstStepWithin(r2, i + 1, o, (int32_t)rows.hi);
            if (j < next) next = j;
        } else if (o >= rows.lo) {
            int64_t j = FirstStepWithin(r2, i + 1, o, o - 1);
            if (j < next) next = j;
            if (i < cols.lo && cols.lo < next) next = cols.lo;
        }
        i = (int32_t)next;
        uint32_t unused;
        previous = OctantExtent(r2, i - 1, &unused);
    } while (i < previous);
}

// Both DrawDisc forms, each with its own copy: the dots are many and small.
static inline __attribute__((always_inline)) void DrawDiscWith(DiscRoutines& set, int32_t cx, int32_t cy, float r,
                                                                Argb colour, int32_t mode) {
    SelectDiscRoutines(set, mode);
    const DiscRoutines& d = set;
    // NaN, negative, infinite and absurd radii draw nothing, and no viewport
    // means nothing to draw into.
    if (!(r >= 0.0f && r <= MAX_DISC_RADIUS) || !canvas.viewFirstPixel) return;
    const int32_t width = canvas.viewWidth;
    const int32_t height = canvas.viewHeight;
    if ((double)r <= 0.501) {
        if (InsideView(cx, cy)) d.discPixel(cx, cy, colour, (uint32_t)(int32_t)(r * 510.0f));
        return;
    }
    float extent = r + 0.5f;
    int32_t n = (int32_t)extent;
    int64_t left = (int64_t)cx - n, right = (int64_t)cx + n;
    int64_t top = (int64_t)cy - n, bottom = (int64_t)cy + n;
    if (right < 0 || bottom < canvas.clipTop || left > canvas.viewMaxX || top > canvas.clipBottom) return;
    // The square reaches into the viewport and n <= 2^24, so every coordinate
    // below fits in 32 bits.
    int32_t x0 = (int32_t)left, x1 = (int32_t)right, y0 = (int32_t)top, y1 = (int32_t)bottom;
    uint32_t edgeCoverage = (uint32_t)(int32_t)((extent - (float)n) * 255.0f);
    float r2 = r * r;
    uint32_t visibility = Inside(x0, width) | Inside(x1, width) << 1 | InsideRows(y0) << 2 |
                          InsideRows(y1) << 3 | Inside(cx, width) << 4 | InsideRows(cy) << 5;
    if ((visibility & 15) == 15 && AllRowsInClip(y0, y1)) {
        d.discCross(cx, cy, x0, x1, y0, y1, colour, edgeCoverage);
        if (r < 1.5f) {
            int32_t m = DiscCornerCoverage(r2);
            if (m) d.discCorners(x0, x1, y0, y1, colour, (uint32_t)m);
            return;
        }
        WalkOctant(d, cx, cy, n, r2, colour);
    } else {
        bool inView = (visibility & 3) == 3 && y0 >= 0 && y1 < height;
        (inView ? d.discCrossRowClipped : d.discCrossClipped)(cx, cy, x0, x1, y0, y1, colour,
                                                                                    edgeCoverage, visibility);
        if (r < 1.5f) {
            int32_t m = DiscCornerCoverage(r2);
            if (m) d.discCornersClipped(x0, x1, y0, y1, colour, (uint32_t)m, visibility);
            return;
        }
        WalkOctantClipped(d, cx, cy, n, r2, colour);
    }
}

void DrawDisc(int32_t cx, int32_t cy, float r, Argb colour, int32_t mode) {
    DrawDiscWith(discRoutines, cx, cy, r, colour, mode);
}

void DrawDisc(DiscRoutines& set, int32_t cx, int32_t cy, float r, Argb colour, int32_t mode) {
    DrawDiscWith(set, cx, cy, r, colour, mode);
}
