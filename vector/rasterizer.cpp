// The anti-aliased even-odd polygon rasterizer. Edges in 24.8 fixed point are
// split at every pixel boundary they cross; each piece adds its signed height
// (cover) and twice its trapezoid to the left (area) to the cell of its pixel.
// The cells are put in order of row and column (counted into row buckets and
// copied there, each bucket then sorted) and swept left to right: the running
// sum of covers gives the coverage of the pixels between cells, the area of a
// cell corrects its own pixel. Coverage is folded for even-odd, bent by the
// gamma curve and drawn through the selected coverage writers: runs of one
// coverage, and spans of lone edge pixels side by side, each at its own.
// All arithmetic after the fixed-point conversion is integer; cells live in
// reused blocks of 4096 and every array stays at its high-water mark.
#include "vector/rasterizer.h"
#include "vector/rasterizer_internal.h"
#include <string.h>
#include "canvas/canvas.h"
#include "base/memory.h"
#include "canvas/coverage.h"
#include "canvas/span_rules.h"

// The edge walk, in the order a fill runs it (below).
static inline __attribute__((always_inline)) void RenderEdge(PolygonRasterizer& r, int32_t x1, int32_t y1,
                                                             int32_t x2, int32_t y2);

PolygonRasterizer rasterizer;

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

// The block table grows by 512 entries, keeping the blocks it lists.
static int GrowBlockTable(PolygonRasterizer& r) {
    uint32_t capacity = r.blockTableCapacity + BLOCK_TABLE_STEP;
    Cell** table = (Cell**)AlignedAlloc16(capacity * (uint32_t)sizeof(Cell*), 0);
    if (!table) return 0;
    if (r.blockTable) memcpy(table, r.blockTable, r.blocksAllocated * sizeof(Cell*));
    AlignedFree(r.blockTable);
    r.blockTable = table;
    r.blockTableCapacity = capacity;
    return 1;
}

// Makes the next block current; past 1024 blocks the cell is dropped (0). A
// block that cannot be had marks the polygon as lost (the allocator has
// reported it).
static int TakeBlock(PolygonRasterizer& r) {
    if (r.blocksInUse == MAX_CELL_BLOCKS || r.outOfMemory) return 0;
    if (r.blocksInUse == r.blocksAllocated) {
        if (r.blocksAllocated == r.blockTableCapacity && !GrowBlockTable(r)) {
            r.outOfMemory = 1;
            return 0;
        }
        Cell* block = (Cell*)AlignedAlloc16(CELLS_PER_BLOCK * (uint32_t)sizeof(Cell), 0);
        if (!block) {
            r.outOfMemory = 1;
            return 0;
        }
        r.blockTable[r.blocksAllocated++] = block;
    }
    r.nextCell = r.blockTable[r.blocksInUse++];
    r.blockEnd = r.nextCell + CELLS_PER_BLOCK;
    return 1;
}

static inline int32_t CellKey(int32_t column, int32_t row) {
    return (int32_t)((uint32_t)column + (uint32_t)row * 65536u);
}

// A cell's row bucket: buckets follow one another in row order. Rows and
// columns stay within 16 bits (the path builder clamps its points), so the
// key order is the order of rows, then columns, and each bucket is sorted by
// key alone.
static inline uint32_t RowBucket(int32_t row) { return (uint32_t)(row + 32768) & 0xFFFFu; }

// The walk counts the cells of each row bucket as it stores them (n at once
// for a row segment's inner pixels), so that FinishCells need not read them
// for that.
static inline void CountCells(PolygonRasterizer& r, int32_t row, uint32_t n) {
    uint32_t bucket = RowBucket(row);
    r.bucketCounts[bucket] += n;
    if (bucket < r.lowBucket) r.lowBucket = bucket;
    if (bucket > r.highBucket) r.highBucket = bucket;
}

// Stores a cell unless it adds nothing, inline at every cell change; a new
// block only every 4096 cells. The current cell goes here when the walk
// leaves it; so do the inner pixels of an edge's stretch within one row or
// one column, each crossed by a single piece and stored at once, after which
// the walk goes on with a fresh current cell.
static inline void StoreCell(PolygonRasterizer& r, int32_t column, int32_t row, int32_t cover, int32_t area) {
    if (cover == 0 && area == 0) return;
    if (r.nextCell == r.blockEnd && !TakeBlock(r)) return;
    Cell* cell = r.nextCell++;
    cell->column = (int16_t)column;
    cell->row = (int16_t)row;
    cell->key = CellKey(column, row);
    cell->cover = cover;
    cell->area = area;
    CountCells(r, row, 1);
}

static inline void StartFreshCell(PolygonRasterizer& r, int32_t column, int32_t row) {
    r.current = {(int16_t)column, (int16_t)row, CellKey(column, row), 0, 0};
}

// The walk enters pixel (column, row): the current cell is stored when that
// is another pixel's. Inline in the edge walks, which call it at every pixel.
static inline void MoveToCell(PolygonRasterizer& r, int32_t column, int32_t row) {
    const Cell& current = r.current;
    if (CellKey(column, row) == current.key) return;
    StoreCell(r, current.column, current.row, current.cover, current.area);
    StartFreshCell(r, column, row);
}


void BeginSubpath(PolygonRasterizer& r, int32_t x, int32_t y) {
    if (!r.accumulating) {
        r.cellCount = 0;
        r.blocksInUse = 0;
        r.nextCell = r.blockEnd = nullptr;
        r.current = NO_CELL;
        r.lowBucket = 65535;
        r.highBucket = 0;
        r.subpathOpen = 0;
        r.accumulating = 1;
        r.outOfMemory = 0;
    }
    if (r.subpathOpen) AddEdgeTo(r, r.startX, r.startY);
    if ((y >> 8) <= canvas.viewMaxY) MoveToCell(r, x >> 8, y >> 8);
    r.currentX = r.startX = x;
    r.currentY = r.startY = y;
}

void AddEdgeTo(PolygonRasterizer& r, int32_t x, int32_t y) {
    const int32_t x1 = r.currentX, y1 = r.currentY;
    if (!r.accumulating || (x == x1 && y == y1)) return;
    // The pen moves first: the walk reads only its arguments, which then need
    // not be kept through it.
    r.subpathOpen = 1;
    r.currentX = x;
    r.currentY = y;
    RenderEdge(r, x1, y1, x, y);
}

// The part of an edge inside one pixel row; y1 and y2 are positions in the row.
// (Inline here and below, which the compiler would not do on its own.)
static inline __attribute__((always_inline)) void RenderRowSegment(PolygonRasterizer& r, int32_t row, int32_t x1,
                                                                   int32_t y1, int32_t x2, int32_t y2) {
    Cell& cell = r.current;
    int32_t c1 = x1 >> 8, c2 = x2 >> 8;
    int32_t fx1 = x1 & 255, fx2 = x2 & 255;
    if (y1 == y2) {
        MoveToCell(r, c2, row);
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
    MoveToCell(r, c1, row);
    y1 += delta;
    if (c1 != c2) {
        int32_t rem;
        int32_t lift = FloorDivide(256 * (y2 - y1 + delta), dx, &rem);
        mod -= dx;
        if (r.blockEnd - r.nextCell >= (c2 - c1) * step) {
            // Room in the block for every inner pixel (nearly always): they
            // go straight in, the block's end unchecked and the pointer kept
            // in a register.
            Cell* const start = r.nextCell;
            Cell* out = start;
            int32_t key = CellKey(c1, row);
            while (c1 != c2) {
                // Without branches: which steps carry, and which pieces are
                // empty, follows the slope, no pattern a predictor learns.
                mod += rem;
                int32_t carry = (int32_t)((uint32_t)~mod >> 31);  // mod >= 0
                mod -= dx & -carry;
                delta = lift + carry;
                *out = {(int16_t)c1, (int16_t)row, key, delta, 256 * delta};
                out += delta != 0;
                y1 += delta;
                c1 += step;
                key += step;
            }
            r.nextCell = out;
            CountCells(r, row, (uint32_t)(out - start));
        } else {
            while (c1 != c2) {
                delta = lift;
                mod += rem;
                if (mod >= 0) {
                    mod -= dx;
                    delta++;
                }
                StoreCell(r, c1, row, delta, 256 * delta);
                y1 += delta;
                c1 += step;
            }
        }
        StartFreshCell(r, c1, row);
    }
    AddToCell(cell, y2 - y1, (fx2 + 256 - first) * (y2 - y1));
}

// Floor division in 64 bits by a positive divisor.
static inline int64_t FloorDivide64(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    return quotient - (value % divisor < 0);
}

// An edge (already cut to the rows -1 .. viewHeight) that only partly lies in
// the record's rows: each of its rows there is walked as the whole walk below
// walks it. The whole walk finds the crossing of the line y = 256k by adding
// 256 dx / dy row by row with its remainder, that is x1 + floor(|256k - y1| dx
// / |dy|), which is computed here straight away for each row in the range.
// Where the whole walk moves into a row outside the range, so does this one
// (to a cell that then gets nothing): cells of one pixel that the whole walk
// keeps apart stay apart, since a stored pair that cancels still splits the
// sweep's runs.
static void RenderEdgeInRows(PolygonRasterizer& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t row1 = y1 >> 8, row2 = y2 >> 8;
    const int32_t step = row2 >= row1 ? 1 : -1;
    const int64_t dx = (int64_t)x2 - x1, dy = y2 > y1 ? (int64_t)y2 - y1 : (int64_t)y1 - y2;
    auto crossing = [&](int32_t k) {
        int64_t distance = (int64_t)k * 256 - y1;
        return (int32_t)(x1 + FloorDivide64((distance < 0 ? -distance : distance) * dx, dy));
    };
    int32_t from = row1, to = row2;  // the rows walked, in walk order
    if (step > 0) {
        if (from < r.firstRow) from = r.firstRow;
        if (to > r.lastRow) to = r.lastRow;
    } else {
        if (from > r.lastRow) from = r.lastRow;
        if (to < r.firstRow) to = r.firstRow;
    }
    for (int32_t k = from; k != to + step; k += step) {
        // Entering row k through its top (walking down) or its bottom (up).
        int32_t xIn = x1, yIn = y1 & 255;
        if (k != row1) {
            xIn = crossing(step > 0 ? k : k + 1);
            yIn = step > 0 ? 0 : 256;
            if (k == from) MoveToCell(r, xIn >> 8, k - step);
            MoveToCell(r, xIn >> 8, k);
        }
        int32_t xOut = x2, yOut = y2 & 255;
        if (k != row2) {
            xOut = crossing(step > 0 ? k + 1 : k);
            yOut = step > 0 ? 256 : 0;
        }
        RenderRowSegment(r, k, xIn, yIn, xOut, yOut);
        if (k == to && k != row2) MoveToCell(r, xOut >> 8, k + step);
    }
}

static inline __attribute__((always_inline)) void RenderEdge(PolygonRasterizer& r, int32_t x1, int32_t y1,
                                                             int32_t x2, int32_t y2) {
    Cell& cell = r.current;
    int32_t h = canvas.viewHeight * 256;

    // Within one row of the viewport and of the record (most edges of a wave):
    // nothing to cut, and the walk below would go straight to its row segment.
    const int32_t row = y1 >> 8;
    if (row == y2 >> 8 && (uint32_t)row < (uint32_t)canvas.viewHeight && row >= r.firstRow && row <= r.lastRow) {
        RenderRowSegment(r, row, x1, y1 & 255, x2, y2 & 255);
        return;
    }

    // Cut the edge to the rows -1 .. viewHeight; columns are kept whole, since
    // cells left of the viewport carry their cover into the visible columns.
    int swapped = y1 > y2;
    int32_t xa = swapped ? x2 : x1, ya = swapped ? y2 : y1;
    int32_t xb = swapped ? x1 : x2, yb = swapped ? y1 : y2;
    if (yb < 0 || ya >= h) return;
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

    int32_t row1 = y1 >> 8, row2 = y2 >> 8;
    int32_t top = ya >> 8, bottom = yb >> 8;
    if (top < r.firstRow || bottom > r.lastRow) {
        if (bottom >= r.firstRow && top <= r.lastRow)
            RenderEdgeInRows(r, x1, y1, x2, y2);
        else
            MoveToCell(r, x2 >> 8, row2);  // where the whole walk ends, outside the rows
        return;
    }
    int32_t fy1 = y1 & 255, fy2 = y2 & 255;
    int32_t dx = x2 - x1, dy = y2 - y1;
    if (row1 == row2) {
        RenderRowSegment(r, row1, x1, fy1, x2, fy2);
        return;
    }

    // Vertical: one cell per row, each crossed from top to bottom (or back).
    if (dx == 0) {
        int32_t column = x1 >> 8;
        int32_t twoFx = 2 * (x1 - column * 256);
        int32_t first, step;
        if (dy >= 0) {
            first = 256;
            step = 1;
        } else {
            first = 0;
            step = -1;
        }
        AddToCell(cell, first - fy1, twoFx * (first - fy1));
        row1 += step;
        MoveToCell(r, column, row1);
        int32_t fullCover = 2 * first - 256;
        if (row1 != row2) {
            if (r.blockEnd - r.nextCell >= (row2 - row1) * step) {  // as for a row segment's inner pixels
                Cell* out = r.nextCell;
                CountCells(r, row1, 0);  // the rows' range
                CountCells(r, row2 - step, 0);
                for (; row1 != row2; row1 += step) {
                    *out++ = {(int16_t)column, (int16_t)row1, CellKey(column, row1), fullCover, twoFx * fullCover};
                    r.bucketCounts[RowBucket(row1)]++;
                }
                r.nextCell = out;
            } else {
                for (; row1 != row2; row1 += step) StoreCell(r, column, row1, fullCover, twoFx * fullCover);
            }
            StartFreshCell(r, column, row1);
        }
        AddToCell(cell, fy2 - 256 + first, twoFx * (fy2 - 256 + first));
        return;
    }

    // General: step row by row, the crossing x advanced by a remainder walk.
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
    RenderRowSegment(r, row1, x1, fy1, xFrom, first);
    row1 += step;
    MoveToCell(r, xFrom >> 8, row1);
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
            RenderRowSegment(r, row1, xFrom, 256 - first, xTo, first);
            row1 += step;
            xFrom = xTo;
            MoveToCell(r, xTo >> 8, row1);
        }
    }
    RenderRowSegment(r, row1, xFrom, 256 - first, x2, fy2);
}

// For a bucket far out of order: a quicksort without recursion. Ranges of more
// than 9 cells are split around the median of three keys, the larger part
// waits on a stack (40 ranges cover any count, as the smaller part is always
// taken first) and short ranges are finished by insertion sort.
static inline void SwapCells(Cell* a, Cell* b) {
    Cell t = *a;
    *a = *b;
    *b = t;
}

static void SortCells(Cell* base, uint32_t count) {
    const int SORT_STACK = 40;
    const int SHORT_RANGE = 9;
    Cell* stack[2 * SORT_STACK];
    int top = 0;
    Cell* lo = base;
    Cell* hi = base + count - 1;  // inclusive
    for (;;) {
        if (hi - lo + 1 > SHORT_RANGE) {
            Cell* mid = lo + (hi - lo) / 2;
            if (mid->key < lo->key) SwapCells(mid, lo);
            if (hi->key < mid->key) SwapCells(hi, mid);
            if (mid->key < lo->key) SwapCells(mid, lo);
            // lo <= pivot <= hi now bound both scans.
            SwapCells(mid, hi - 1);
            const int32_t pivot = hi[-1].key;
            Cell* i = lo;
            Cell* j = hi - 1;
            for (;;) {
                while ((++i)->key < pivot) {}
                while ((--j)->key > pivot) {}
                if (i >= j) break;
                SwapCells(i, j);
            }
            SwapCells(i, hi - 1);
            if (i - lo > hi - i) {
                stack[top++] = lo;
                stack[top++] = i - 1;
                lo = i + 1;
            } else {
                stack[top++] = i + 1;
                stack[top++] = hi;
                hi = i - 1;
            }
        } else {
            for (Cell* i = lo + 1; i <= hi; i++) {
                const Cell c = *i;
                Cell* k = i;
                for (; k > lo && k[-1].key > c.key; k--) *k = k[-1];
                *k = c;
            }
            if (top == 0) break;
            hi = stack[--top];
            lo = stack[--top];
        }
    }
}

// The placed cells into order. Buckets follow one another in key order, so
// the whole array is checked in one pass, and a cell out of order belongs
// within its own bucket. Cells arrive in the order the edges were walked: a
// band's row holds its wave's cells from left to right, then the right side's
// cell, then the left side's, which belongs first: insertion finds most places
// within a step or two, or at the very front, and shifts the cells in between
// at once (most often one: a side strip's two edges). Should the moves in a
// bucket exceed a few per cell, the quicksort takes over the rest of it.
static void SortPlacedCells(const PolygonRasterizer& r, Cell* sorted) {
    const uint32_t* const ends = r.bucketCounts;  // each bucket's end, once placed
    const uint32_t low = r.lowBucket;
    Cell* const end = sorted + r.cellCount;
    uint32_t budgetBucket = 65536, budget = 0;
    for (Cell* p = sorted + 1; p < end; p++) {
        if (p->key >= p[-1].key) continue;
        const uint32_t bucket = RowBucket(p->row);
        Cell* const first = sorted + (bucket > low ? ends[bucket - 1] : 0);
        const uint32_t n = (uint32_t)(sorted + ends[bucket] - first);
        if (bucket != budgetBucket) {
            budgetBucket = bucket;
            budget = 8 * n;
        }
        const Cell c = *p;
        Cell* q = p - 1;
        if (c.key < first->key)
            q = first;
        else if (p != first)  // (first in its bucket: out of order only where rows or columns pass 16 bits)
            while (q[-1].key > c.key) q--;  // stops at the latest after first
        else
            continue;
        const uint32_t moves = (uint32_t)(p - q);
        if (moves == 1)
            *p = *q;  // most often: a swap, cheaper inline than the call
        else
            memmove(q + 1, q, moves * sizeof(Cell));
        *q = c;
        if (moves > budget) {
            SortCells(first, n);
            p = first + n - 1;
            continue;
        }
        budget -= moves;
    }
}

// The stored cells in block b (all blocks but the last are full).
static inline uint32_t CellsInBlock(uint32_t cellCount, uint32_t b) {
    uint32_t left = cellCount - b * CELLS_PER_BLOCK;
    return left < CELLS_PER_BLOCK ? left : CELLS_PER_BLOCK;
}

// With each bucket's start in the table, copies every cell to the end of its
// bucket; the table then holds each bucket's end. Consecutive cells mostly
// share a row: the place at hand stays in a register, its table entry written
// only when the row changes (the row compared as it is stored, not its
// bucket). (The record's fields are read into locals first: the table lies in
// the record, so each store to it could otherwise change them.)
static void PlaceCellsInBuckets(PolygonRasterizer& r, Cell* sorted) {
    uint32_t* const bucketCounts = r.bucketCounts;
    Cell* const* const blocks = r.blockTable;
    const uint32_t cellCount = r.cellCount;
    int16_t row = blocks[0][0].row;
    uint32_t place = bucketCounts[RowBucket(row)];
    for (uint32_t b = 0; b * CELLS_PER_BLOCK < cellCount; b++) {
        const Cell* block = blocks[b];
        for (uint32_t i = 0, n = CellsInBlock(cellCount, b); i < n; i++) {
            if (block[i].row != row) {
                bucketCounts[RowBucket(row)] = place;
                row = block[i].row;
                place = bucketCounts[RowBucket(row)];
            }
            sorted[place++] = block[i];
        }
    }
    bucketCounts[RowBucket(row)] = place;
}

// The counts back to zero for the next fill.
static void ClearBucketCounts(PolygonRasterizer& r) {
    if (r.lowBucket <= r.highBucket)
        memset(r.bucketCounts + r.lowBucket, 0, (r.highBucket - r.lowBucket + 1) * sizeof(uint32_t));
    r.lowBucket = 65535;
    r.highBucket = 0;
}

const Cell* FinishCells(PolygonRasterizer& r) {
    if (r.subpathOpen) {
        AddEdgeTo(r, r.startX, r.startY);
        r.subpathOpen = 0;
    }
    if (!r.accumulating) return r.cellCount && !r.outOfMemory ? r.sortedCells : nullptr;
    const Cell& last = r.current;
    StoreCell(r, last.column, last.row, last.cover, last.area);
    r.cellCount = r.blocksInUse ? (r.blocksInUse - 1) * CELLS_PER_BLOCK +
                                      (uint32_t)(r.nextCell - r.blockTable[r.blocksInUse - 1])
                                : 0;
    r.accumulating = 0;
    if (r.cellCount == 0 || r.outOfMemory) {
        ClearBucketCounts(r);
        return nullptr;
    }
    if (r.sortedCapacity < r.cellCount + 1) {
        uint32_t capacity = ((r.cellCount + 1) / SORTED_CELLS_STEP + 1) * SORTED_CELLS_STEP;
        Cell* sorted = (Cell*)AlignedAlloc16(capacity * (uint32_t)sizeof(Cell), 0);
        if (!sorted) {
            r.outOfMemory = 1;
            ClearBucketCounts(r);
            return nullptr;
        }
        AlignedFree(r.sortedCells);
        r.sortedCells = sorted;
        r.sortedCapacity = capacity;
    }
    // Each cell goes to the end of its bucket, in storage order; the buckets
    // follow one another in key order, so only each bucket's own cells need
    // sorting, and those are few and mostly in order already.
    Cell* sorted = r.sortedCells;
    uint32_t* bucketCounts = r.bucketCounts;
    const uint32_t low = r.lowBucket, high = r.highBucket;
    uint32_t position = 0;
    for (uint32_t b = low; b <= high; b++) {
        uint32_t n = bucketCounts[b];
        bucketCounts[b] = position;
        position += n;
    }
    PlaceCellsInBuckets(r, sorted);
    SortPlacedCells(r, sorted);
    ClearBucketCounts(r);
    sorted[r.cellCount] = SORTED_CELLS_END;
    return sorted;
}

// Even-odd: the winding-weighted coverage folds back every 256, looked up in
// a table of its 512 values (a load, in place of six steps at every pixel and
// run). Zero only where the coverage modulo 512 is.
struct FoldTable {
    uint8_t coverage[512];
};

static constexpr FoldTable MakeFoldTable() {
    FoldTable t = {};
    for (uint32_t a = 0; a < 512; a++) {
        uint32_t folded = a < 512 - a ? a : 512 - a;
        t.coverage[a] = (uint8_t)(folded < 255 ? folded : 255);
    }
    return t;
}

static constexpr FoldTable FOLDED = MakeFoldTable();

static const int32_t NO_SPAN = -2147483647 - 1;

// The row being swept. Runs go to the run writer as they are found; lone
// pixels side by side (a wave's edge) gather into an open span, drawn by the
// span writer when it ends. Every pixel is thus drawn once, left to right, by
// the writer its run or lone pixel calls for. The sweep keeps the record in
// locals (inline throughout), so that the coverage bytes it stores do not
// make the compiler read the span back from memory.
struct RowWriter {
    Argb* line;         // the row's first pixel
    int32_t spanStart;  // the open span's first column
    int32_t spanEnd;    // the column after it, or NO_SPAN when no span is open
    int32_t spanLimit;  // the column the span may not reach: the viewport's end or MAX_RUN_LENGTH pixels
    int32_t viewMaxX;
    Argb colour;
    CoverageRunWriter runWriter;
    CoverageSpanWriter spanWriter;
    uint8_t* spanCoverage;  // the open span's coverage bytes, in the record
};

// COPY_SPANS: the span writer is SpanWriterCopy, whose rule is drawn inline.
template <bool COPY_SPANS>
static inline void CloseSpan(RowWriter& row) {
    if (row.spanEnd == NO_SPAN) return;
    if (COPY_SPANS)
        SpanRun<SpanCopy>(row.line + row.spanStart, row.colour, row.spanEnd - row.spanStart, row.spanCoverage,
                          _mm_setzero_si128());
    else
        row.spanWriter(row.line + row.spanStart, row.colour, row.spanEnd - row.spanStart, row.spanCoverage);
    row.spanEnd = NO_SPAN;
}

// A lone pixel (along a wave most cells are): it joins the span that ends just
// left of it, up to MAX_RUN_LENGTH pixels; outside the viewport it is dropped.
template <bool COPY_SPANS>
static inline void AddPixel(RowWriter& row, int32_t x, uint32_t coverage) {
    if (x == row.spanEnd && x < row.spanLimit) {
        row.spanCoverage[x - row.spanStart] = (uint8_t)coverage;
        row.spanEnd++;
        return;
    }
    if ((uint32_t)x > (uint32_t)row.viewMaxX) return;
    CloseSpan<COPY_SPANS>(row);
    row.spanStart = x;
    row.spanEnd = x + 1;
    row.spanLimit = x < row.viewMaxX + 1 - MAX_RUN_LENGTH ? x + MAX_RUN_LENGTH : row.viewMaxX + 1;
    row.spanCoverage[0] = (uint8_t)coverage;
}

// A run. Runs are cut to the viewport columns here and split into pieces of
// at most MAX_RUN_LENGTH pixels, so that a polygon of any width fits the run
// writer's count; no piece is left one pixel long, since a single pixel takes
// the pixel writer's rule. A run cut to one pixel is a lone pixel.
template <bool COPY_SPANS>
static inline void AddRun(RowWriter& row, int32_t x, int32_t n, uint32_t coverage) {
    int32_t last = x + n - 1;
    if (x > row.viewMaxX || last < 0) return;
    if (x < 0) x = 0;
    if (last > row.viewMaxX) last = row.viewMaxX;
    n = last - x + 1;
    if (n == 1) {
        AddPixel<COPY_SPANS>(row, x, coverage);
        return;
    }
    CloseSpan<COPY_SPANS>(row);
    for (;;) {
        int32_t piece = n;
        if (piece > MAX_RUN_LENGTH) piece = n - MAX_RUN_LENGTH == 1 ? MAX_RUN_LENGTH - 1 : MAX_RUN_LENGTH;
        row.runWriter(row.line + x, row.colour, piece, coverage);
        x += piece;
        n -= piece;
        if (n == 0) break;
    }
}

template <bool COPY_SPANS>
static inline void SweepSortedCells(const PolygonRasterizer& r, const Cell* cell, RowWriter row) {
    // Covers of a closed polygon add up to zero along every row, so the sum
    // runs on from row to row without a reset. Cells of one key follow one
    // another, and a row's cells one another. Rows outside the viewport or the
    // row clip are swept for their covers only.
    uint32_t coverSum = 0;
    while (cell->key != SORTED_CELLS_END.key) {
        const int32_t y = cell->row;  // the end's row is no cell's
        if (!RowInClip(y)) {
            for (; cell->row == y; cell++) coverSum += (uint32_t)cell->cover;
            continue;
        }
        row.line = (Argb*)canvas.rowTable[y];
        do {
            const int32_t key = cell->key;
            int32_t x = cell->column;
            uint32_t cover = (uint32_t)cell->cover, area = (uint32_t)cell->area;
            while ((++cell)->key == key) {
                cover += (uint32_t)cell->cover;
                area += (uint32_t)cell->area;
            }
            coverSum += cover;
            if (area != 0) {
                uint32_t a = ((coverSum * 512u - area) >> 9) & 511;
                if (a) AddPixel<COPY_SPANS>(row, x, (uint32_t)r.gamma[FOLDED.coverage[a]]);
                x++;
            }
            if (cell->column > x) {  // never past the last cell: the end's column is the least
                uint32_t a = coverSum & 511;
                if (a) AddRun<COPY_SPANS>(row, x, cell->column - x, (uint32_t)r.gamma[FOLDED.coverage[a]]);
            }
        } while (cell->row == y);
        CloseSpan<COPY_SPANS>(row);
    }
}

void SweepCells(PolygonRasterizer& r, Argb colour, const CoverageWriters& writers) {
    const Cell* cell = FinishCells(r);
    if (!cell || !canvas.viewFirstPixel) return;
    RowWriter row = {nullptr,         0,          NO_SPAN, 0, canvas.viewMaxX, colour, writers.runWriter,
                     writers.spanWriter, r.spanCoverage};
    if (writers.spanWriter == SpanWriterCopy)
        SweepSortedCells<true>(r, cell, row);
    else
        SweepSortedCells<false>(r, cell, row);
}

void FreeRasterizerBuffers(PolygonRasterizer& r) {
    AlignedFree(r.sortedCells);
    r.sortedCells = nullptr;
    r.sortedCapacity = 0;
    for (uint32_t b = 0; b < r.blocksAllocated; b++) AlignedFree(r.blockTable[b]);
    AlignedFree(r.blockTable);
    r.blockTable = nullptr;
    r.blocksAllocated = 0;
    r.blockTableCapacity = 0;
    r.blocksInUse = 0;
    r.cellCount = 0;
    r.nextCell = r.blockEnd = nullptr;
    ClearBucketCounts(r);
    r.accumulating = 0;  // the next subpath starts a fresh polygon
}
