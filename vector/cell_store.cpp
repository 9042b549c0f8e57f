// The rasterizer's cell storage: the blocks the walk stores its cells in
// (vector/cell_store.h), and FinishCells, which puts them in order of row and
// column for the sweep: counted into row buckets as they were stored, copied
// there, and each bucket then sorted, mostly by short insertions. Cells live
// in reused blocks of 4096 and every array stays at its high-water mark.
#include "vector/cell_store.h"
#include <string.h>
#include "base/memory.h"
#include "vector/rasterizer.h"
#include "vector/rasterizer_internal.h"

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
int TakeBlock(PolygonRasterizer& r) {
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
