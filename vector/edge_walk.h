// The edge walk, written once over what it does with a cell. Edges in 24.8
// fixed point are split at every pixel boundary they cross; each piece adds
// its signed height (cover) and twice its trapezoid to the left (area) to the
// cell the walk is in (EdgeWalk::current), and the walk hands a cell to its
// sink when it leaves it. The rasterizer's sink stores the cells in its blocks
// (vector/cell_store.h); bench_floor's only counts them, so that the measured
// floor is this very walk. All but the rare walk of an edge that leaves the
// walk's rows is forced inline: with the store sink the walk compiles into
// AddEdgeTo as one piece of code, as if written for it.
//
// A sink offers:
//   Store(column, row, cover, area)  a cell the walk has left; an empty one adds nothing
//   StartRowRun(run, column, row, step, n)  room for the n inner pixels of a row
//                                    segment, from column on in steps of step (false:
//                                    each goes to Store instead)
//   AddToRowRun(run, column, delta)  one of them, crossed by a piece of height delta
//   EndRowRun(run)
//   StartColumnRun(run, firstRow, lastRow, n), AddToColumnRun(run, column, row, cover, area),
//   EndColumnRun(run)                likewise for the inner rows of a vertical edge
#pragma once
#include <stdint.h>
#include "canvas/canvas.h"
#include "vector/rasterizer.h"

#define WALK_INLINE inline __attribute__((always_inline))

// Cover and area are summed modulo 2^32: only their low bits reach the
// even-odd fold, and wrapping keeps absurd input free of overflow.
static inline void AddToCell(Cell& cell, int32_t cover, int32_t area) {
    cell.cover = (int32_t)((uint32_t)cell.cover + (uint32_t)cover);
    cell.area = (int32_t)((uint32_t)cell.area + (uint32_t)area);
}

// Floor division by a positive divisor: the remainder lies in [0, divisor).
static inline int32_t FloorDivide(int32_t value, int32_t divisor, int32_t* remainder) {
    int32_t quotient = value / divisor;
    int32_t rest = value % divisor;
    if (rest < 0) {
        quotient--;
        rest += divisor;
    }
    *remainder = rest;
    return quotient;
}

// Floor division in 64 bits by a positive divisor.
static inline int64_t FloorDivide64(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    return quotient - (value % divisor < 0);
}

static inline int32_t CellKey(int32_t column, int32_t row) {
    return (int32_t)((uint32_t)column + (uint32_t)row * 65536u);
}

static inline void StartFreshCell(EdgeWalk& w, int32_t column, int32_t row) {
    w.current = {(int16_t)column, (int16_t)row, CellKey(column, row), 0, 0};
}

// The walk enters pixel (column, row): the current cell goes to the sink when
// that is another pixel's. Called at every pixel.
template <class Sink>
static WALK_INLINE void MoveToCell(EdgeWalk& w, Sink& sink, int32_t column, int32_t row) {
    const Cell& current = w.current;
    if (CellKey(column, row) == current.key) return;
    sink.Store(current.column, current.row, current.cover, current.area);
    StartFreshCell(w, column, row);
}

// The inner pixels of a row segment, columns c1 up to c2 (not included) in
// steps of step, each crossed by a single piece of height lift or lift + 1 as
// the remainder walk carries; they go to the sink at once, after which the
// walk goes on with a fresh current cell at c2. Returns y after them.
template <class Sink>
static WALK_INLINE int32_t WalkInnerColumns(EdgeWalk& w, Sink& sink, int32_t row, int32_t c1, int32_t c2,
                                            int32_t step, int32_t y1, int32_t mod, int32_t lift, int32_t rem,
                                            int32_t dx) {
    typename Sink::RowRun run;
    if (sink.StartRowRun(run, c1, row, step, (c2 - c1) * step)) {
        // Nearly always: no check per pixel, and without branches: which
        // steps carry, and which pieces are empty, follows the slope, no
        // pattern a predictor learns.
        while (c1 != c2) {
            mod += rem;
            int32_t carry = (int32_t)((uint32_t)~mod >> 31);  // mod >= 0
            mod -= dx & -carry;
            int32_t delta = lift + carry;
            sink.AddToRowRun(run, c1, delta);
            y1 += delta;
            c1 += step;
        }
        sink.EndRowRun(run);
    } else {
        while (c1 != c2) {
            int32_t delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= dx;
                delta++;
            }
            sink.Store(c1, row, delta, 256 * delta);
            y1 += delta;
            c1 += step;
        }
    }
    StartFreshCell(w, c2, row);
    return y1;
}

// The part of an edge inside one pixel row; y1 and y2 are positions in the row.
template <class Sink>
static WALK_INLINE void RenderRowSegment(EdgeWalk& w, Sink& sink, int32_t row, int32_t x1, int32_t y1, int32_t x2,
                                         int32_t y2) {
    Cell& cell = w.current;
    int32_t c1 = x1 >> 8, c2 = x2 >> 8;
    int32_t fx1 = x1 & 255, fx2 = x2 & 255;
    if (y1 == y2) {
        MoveToCell(w, sink, c2, row);
        return;
    }
    int32_t dy = y2 - y1;
    if (c1 == c2) {
        AddToCell(cell, dy, (fx1 + fx2) * dy);
        return;
    }
    int32_t p, first, step, dx;
    if (x2 >= x1) {
        p = (256 - fx1) * dy;
        first = 256;
        step = 1;
        dx = x2 - x1;
    } else {
        p = fx1 * dy;
        first = 0;
        step = -1;
        dx = x1 - x2;
    }
    int32_t mod;
    int32_t delta = FloorDivide(p, dx, &mod);
    AddToCell(cell, delta, (fx1 + first) * delta);
    c1 += step;
    MoveToCell(w, sink, c1, row);
    y1 += delta;
    if (c1 != c2) {
        int32_t rem;
        int32_t lift = FloorDivide(256 * (y2 - y1 + delta), dx, &rem);
        y1 = WalkInnerColumns(w, sink, row, c1, c2, step, y1, mod - dx, lift, rem, dx);
    }
    AddToCell(cell, y2 - y1, (fx2 + 256 - first) * (y2 - y1));
}

// An edge (already cut to the rows -1 .. viewHeight) that only partly lies in
// the walk's rows: each of its rows there is walked as the whole walk below
// walks it. The whole walk finds the crossing of the line y = 256k by adding
// 256 dx / dy row by row with its remainder, that is x1 + floor(|256k - y1| dx
// / |dy|), which is computed here straight away for each row in the range.
// Where the whole walk moves into a row outside the range, so does this one
// (to a cell that then gets nothing): cells of one pixel that the whole walk
// keeps apart stay apart, since a stored pair that cancels still splits the
// sweep's runs.
template <class Sink>
static void RenderEdgeInRows(EdgeWalk& w, Sink& sink, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t row1 = y1 >> 8, row2 = y2 >> 8;
    const int32_t step = row2 >= row1 ? 1 : -1;
    const int64_t dx = (int64_t)x2 - x1, dy = y2 > y1 ? (int64_t)y2 - y1 : (int64_t)y1 - y2;
    auto crossing = [&](int32_t k) {
        int64_t distance = (int64_t)k * 256 - y1;
        return (int32_t)(x1 + FloorDivide64((distance < 0 ? -distance : distance) * dx, dy));
    };
    int32_t from = row1, to = row2;  // the rows walked, in walk order
    if (step > 0) {
        if (from < w.firstRow) from = w.firstRow;
        if (to > w.lastRow) to = w.lastRow;
    } else {
        if (from > w.lastRow) from = w.lastRow;
        if (to < w.firstRow) to = w.firstRow;
    }
    for (int32_t k = from; k != to + step; k += step) {
        // Entering row k through its top (walking down) or its bottom (up).
        int32_t xIn = x1, yIn = y1 & 255;
        if (k != row1) {
            xIn = crossing(step > 0 ? k : k + 1);
            yIn = step > 0 ? 0 : 256;
            if (k == from) MoveToCell(w, sink, xIn >> 8, k - step);
            MoveToCell(w, sink, xIn >> 8, k);
        }
        int32_t xOut = x2, yOut = y2 & 255;
        if (k != row2) {
            xOut = crossing(step > 0 ? k + 1 : k);
            yOut = step > 0 ? 256 : 0;
        }
        RenderRowSegment(w, sink, k, xIn, yIn, xOut, yOut);
        if (k == to && k != row2) MoveToCell(w, sink, xOut >> 8, k + step);
    }
}

// Cuts the edge to the rows -1 .. viewHeight (h = viewHeight * 256), keeping
// its direction; 0 when nothing of it is left. Columns are kept whole, since
// cells left of the viewport carry their cover into the visible columns.
// top and bottom are the rows of its upper and lower end.
static WALK_INLINE int CutToViewRows(int32_t h, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t& top,
                                     int32_t& bottom) {
    int swapped = y1 > y2;
    int32_t xa = swapped ? x2 : x1, ya = swapped ? y2 : y1;
    int32_t xb = swapped ? x1 : x2, yb = swapped ? y1 : y2;
    if (yb < 0 || ya >= h) return 0;
    if (ya < -1) {
        xa = xb + (int32_t)((int64_t)(xa - xb) * (yb + 1) / (yb - ya));
        ya = -1;
    }
    if (yb > h) {
        xb = xa + (int32_t)((int64_t)(xb - xa) * (h - ya) / (yb - ya));
        yb = h;
    }
    if (swapped) {
        x1 = xb; y1 = yb; x2 = xa; y2 = ya;
    } else {
        x1 = xa; y1 = ya; x2 = xb; y2 = yb;
    }
    top = ya >> 8;
    bottom = yb >> 8;
    return 1;
}

// A vertical edge over several rows: one cell per row, each crossed from top
// to bottom (or back); the inner rows' cells go to the sink at once.
template <class Sink>
static WALK_INLINE void RenderVerticalEdge(EdgeWalk& w, Sink& sink, int32_t x1, int32_t y1, int32_t y2) {
    Cell& cell = w.current;
    int32_t row1 = y1 >> 8, row2 = y2 >> 8;
    int32_t fy1 = y1 & 255, fy2 = y2 & 255;
    int32_t column = x1 >> 8;
    int32_t twoFx = 2 * (x1 - column * 256);
    int32_t first, step;
    if (y2 - y1 >= 0) {
        first = 256;
        step = 1;
    } else {
        first = 0;
        step = -1;
    }
    AddToCell(cell, first - fy1, twoFx * (first - fy1));
    row1 += step;
    MoveToCell(w, sink, column, row1);
    int32_t fullCover = 2 * first - 256;
    if (row1 != row2) {
        typename Sink::ColumnRun run;
        if (sink.StartColumnRun(run, row1, row2 - step, (row2 - row1) * step)) {
            for (; row1 != row2; row1 += step) sink.AddToColumnRun(run, column, row1, fullCover, twoFx * fullCover);
            sink.EndColumnRun(run);
        } else {
            for (; row1 != row2; row1 += step) sink.Store(column, row1, fullCover, twoFx * fullCover);
        }
        StartFreshCell(w, column, row1);
    }
    AddToCell(cell, fy2 - 256 + first, twoFx * (fy2 - 256 + first));
}

// A sloped edge over several rows: step row by row, the crossing x advanced
// by a remainder walk, each row's part a row segment.
template <class Sink>
static WALK_INLINE void RenderSlopedEdge(EdgeWalk& w, Sink& sink, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t row1 = y1 >> 8, row2 = y2 >> 8;
    int32_t fy1 = y1 & 255, fy2 = y2 & 255;
    int32_t dx = x2 - x1, dy = y2 - y1;
    int32_t p, first, step;
    if (dy >= 0) {
        p = (256 - fy1) * dx;
        first = 256;
        step = 1;
    } else {
        p = fy1 * dx;
        first = 0;
        step = -1;
        dy = -dy;
    }
    int32_t mod;
    int32_t delta = FloorDivide(p, dy, &mod);
    int32_t xFrom = x1 + delta;
    RenderRowSegment(w, sink, row1, x1, fy1, xFrom, first);
    row1 += step;
    MoveToCell(w, sink, xFrom >> 8, row1);
    if (row1 != row2) {
        int32_t rem;
        int32_t lift = FloorDivide(256 * dx, dy, &rem);
        mod -= dy;
        while (row1 != row2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= dy;
                delta++;
            }
            int32_t xTo = xFrom + delta;
            RenderRowSegment(w, sink, row1, xFrom, 256 - first, xTo, first);
            row1 += step;
            xFrom = xTo;
            MoveToCell(w, sink, xTo >> 8, row1);
        }
    }
    RenderRowSegment(w, sink, row1, xFrom, 256 - first, x2, fy2);
}

// One edge from (x1, y1) to (x2, y2), the pen's last position to its next.
template <class Sink>
static WALK_INLINE void RenderEdge(EdgeWalk& w, Sink& sink, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Within one row of the viewport and of the walk (most edges of a wave):
    // nothing to cut, and the walk below would go straight to its row segment.
    const int32_t row = y1 >> 8;
    if (row == y2 >> 8 && (uint32_t)row < (uint32_t)canvas.viewHeight && row >= w.firstRow && row <= w.lastRow) {
        RenderRowSegment(w, sink, row, x1, y1 & 255, x2, y2 & 255);
        return;
    }
    int32_t top, bottom;
    if (!CutToViewRows(canvas.viewHeight * 256, x1, y1, x2, y2, top, bottom)) return;
    if (top < w.firstRow || bottom > w.lastRow) {
        if (bottom >= w.firstRow && top <= w.lastRow)
            RenderEdgeInRows(w, sink, x1, y1, x2, y2);
        else
            MoveToCell(w, sink, x2 >> 8, y2 >> 8);  // where the whole walk ends, outside the rows
        return;
    }
    if (y1 >> 8 == y2 >> 8)
        RenderRowSegment(w, sink, y1 >> 8, x1, y1 & 255, x2, y2 & 255);
    else if (x2 == x1)
        RenderVerticalEdge(w, sink, x1, y1, y2);
    else
        RenderSlopedEdge(w, sink, x1, y1, x2, y2);
}
