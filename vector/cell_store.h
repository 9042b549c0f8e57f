// Where the walk's cells go in the rasterizer: appended to blocks of 4096
// kept from fill to fill, each row bucket's cells counted as they are stored,
// so that FinishCells (vector/cell_store.cpp) can copy them into row order
// without reading them for that. StoreCells is the edge walk's sink; all of it
// is inline, called at every cell the walk leaves.
#pragma once
#include <stdint.h>
#include "vector/edge_walk.h"
#include "vector/rasterizer.h"

// Makes the next block current; 0 when the cell must be dropped.
int TakeBlock(PolygonRasterizer& r);

// A cell's row bucket: buckets follow one another in row order. Rows and
// columns stay within 16 bits (the path builder clamps its points), so the
// key order is the order of rows, then columns, and each bucket is sorted by
// key alone.
static inline uint32_t RowBucket(int32_t row) { return (uint32_t)(row + 32768) & 0xFFFFu; }

// The walk counts the cells of each row bucket as it stores them (n at once
// for a row segment's inner pixels), so that FinishCells need not read them
// for that.
static inline void CountInBucket(PolygonRasterizer& r, int32_t row, uint32_t n) {
    uint32_t bucket = RowBucket(row);
    r.bucketCounts[bucket] += n;
    if (bucket < r.lowBucket) r.lowBucket = bucket;
    if (bucket > r.highBucket) r.highBucket = bucket;
}

// Stores a cell unless it adds nothing; a new block only every 4096 cells.
static inline void StoreCell(PolygonRasterizer& r, int32_t column, int32_t row, int32_t cover, int32_t area) {
    if (cover == 0 && area == 0) return;
    if (r.nextCell == r.blockEnd && !TakeBlock(r)) return;
    Cell* cell = r.nextCell++;
    cell->column = (int16_t)column;
    cell->row = (int16_t)row;
    cell->key = CellKey(column, row);
    cell->cover = cover;
    cell->area = area;
    CountInBucket(r, row, 1);
}

// The edge walk's sink in the rasterizer. A run of inner pixels goes straight
// into the block when the block has room for all of them (nearly always):
// the block's end unchecked and the place kept in a register.
struct StoreCells {
    PolygonRasterizer& r;

    void Store(int32_t column, int32_t row, int32_t cover, int32_t area) { StoreCell(r, column, row, cover, area); }

    struct RowRun {
        Cell* start;
        Cell* out;
        int32_t row;
        int32_t key;  // the next pixel's
        int32_t step;
    };
    bool StartRowRun(RowRun& run, int32_t column, int32_t row, int32_t step, int32_t n) {
        if (r.blockEnd - r.nextCell < n) return false;
        run = {r.nextCell, r.nextCell, row, CellKey(column, row), step};
        return true;
    }
    // An empty piece's cell is written and then overwritten by the next.
    void AddToRowRun(RowRun& run, int32_t column, int32_t delta) {
        *run.out = {(int16_t)column, (int16_t)run.row, run.key, delta, 256 * delta};
        run.out += delta != 0;
        run.key += run.step;
    }
    void EndRowRun(RowRun& run) {
        r.nextCell = run.out;
        CountInBucket(r, run.row, (uint32_t)(run.out - run.start));
    }

    struct ColumnRun {
        Cell* out;
    };
    bool StartColumnRun(ColumnRun& run, int32_t firstRow, int32_t lastRow, int32_t n) {
        if (r.blockEnd - r.nextCell < n) return false;
        run.out = r.nextCell;
        CountInBucket(r, firstRow, 0);  // the rows' range
        CountInBucket(r, lastRow, 0);
        return true;
    }
    void AddToColumnRun(ColumnRun& run, int32_t column, int32_t row, int32_t cover, int32_t area) {
        *run.out++ = {(int16_t)column, (int16_t)row, CellKey(column, row), cover, area};
        r.bucketCounts[RowBucket(row)]++;
    }
    void EndColumnRun(ColumnRun& run) { r.nextCell = run.out; }
};
