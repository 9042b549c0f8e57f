// The polygon rasterizer's record and its steps, for the path builder and the
// shapes built on it. The record ties the rasterizer's three rooms together:
// the edge walk (vector/edge_walk.h), the cell storage (vector/cell_store.h
// and .cpp) and the sweep (vector/cell_sweep.cpp). Coordinates here are 24.8
// fixed point, viewport-relative, with pixel (i, j) spanning
// [i * 256, (i + 1) * 256) in X and likewise in Y.
#pragma once
#include <stdint.h>
#include "canvas/color.h"
#include "canvas/coverage.h"

// One touched pixel: cover is the signed height of the edges crossing it,
// area the sum of (fx1 + fx2) * (fy2 - fy1) over those pieces. Both are sums
// that may wrap on absurd input; the sweep only needs them modulo 2^32.
struct Cell {
    int16_t column;
    int16_t row;
    int32_t key;  // column + row * 65536: orders by row, then column
    int32_t cover;
    int32_t area;
};

typedef int32_t CoverageGamma[256];

const uint32_t CELLS_PER_BLOCK = 4096;
const uint32_t MAX_CELL_BLOCKS = 1024;
const uint32_t BLOCK_TABLE_STEP = 512;
const uint32_t SORTED_CELLS_STEP = 16384;
const int32_t MAX_RUN_LENGTH = 4095;  // pixels per run or span handed to a writer
// After the last sorted cell: no cell has its key (rows stay near the
// viewport), and its column is below every cell's.
const Cell SORTED_CELLS_END = {-32768, -32768, 0x7FFFFFFF, 0, 0};
// The current cell before a polygon's first: its key is no cell's (rows stay
// near the viewport), so the first move stores nothing and starts a cell.
const Cell NO_CELL = {32767, 32767, 0x7FFF7FFF, 0, 0};

// The edge walk's own state (vector/edge_walk.h): the cell it is in, which it
// adds to until it leaves it, and the viewport rows it walks into cells (all
// rows unless narrowed, set between polygons): the walk hands its sink no cell
// of another row, and the cells of these rows are exactly those of the whole
// polygon, so that workers each filling a stripe of rows draw the whole
// polygon's pixels. (Only a polygon of more than MAX_CELL_BLOCKS blocks of
// cells, whose excess is dropped, loses different cells.)
struct EdgeWalk {
    Cell current = NO_CELL;
    int32_t firstRow = -2147483647 - 1;
    int32_t lastRow = 2147483647;
};

// Everything one polygon fill works with, from the first edge to the last run:
// the walk, its stored cells, the sorted copy, the row buckets and the open
// span of the sweep. Records share nothing but the canvas (its geometry, row
// table and row clip only read), so threads may fill polygons at once with a
// record each, into rows that no other thread writes. A record is large (the
// bucket table): keep it static or on the heap.
struct PolygonRasterizer : EdgeWalk {
    // Where the walk's next stored cell goes (a new block is taken when that
    // is the current block's end). No count: as a word beside the cells it
    // would have to be read back after every stored cell.
    Cell* nextCell = nullptr;
    Cell* blockEnd = nullptr;
    uint32_t cellCount = 0;  // the stored cells, once FinishCells has run
    int32_t currentX = 0, currentY = 0;
    int32_t startX = 0, startY = 0;
    int32_t subpathOpen = 0;
    int32_t accumulating = 1;  // 0 once FinishCells has run: the next subpath starts a new polygon
    int32_t outOfMemory = 0;   // an array could not grow: the polygon is skipped
    // The stored cells, in blocks of CELLS_PER_BLOCK kept from fill to fill.
    uint32_t blocksAllocated = 0;
    uint32_t blockTableCapacity = 0;
    uint32_t blocksInUse = 0;
    Cell** blockTable = nullptr;
    // Copies of the stored cells in key order, then SORTED_CELLS_END.
    Cell* sortedCells = nullptr;
    uint32_t sortedCapacity = 0;
    // Coverage 0..255 through the gamma curve the fill draws with.
    CoverageGamma gamma = {
        0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 7, 7, 8, 8,
        9, 10, 10, 11, 11, 12, 13, 13, 14, 14, 15, 16, 16, 17, 18, 18,
        19, 19, 20, 21, 21, 22, 22, 23, 24, 24, 25, 25, 26, 27, 27, 28,
        29, 29, 30, 30, 31, 32, 32, 33, 34, 34, 35, 36, 36, 37, 37, 38,
        39, 39, 40, 41, 41, 42, 43, 43, 44, 45, 45, 46, 47, 47, 48, 49,
        49, 50, 51, 51, 52, 53, 53, 54, 55, 55, 56, 57, 57, 58, 59, 60,
        60, 61, 62, 62, 63, 64, 65, 65, 66, 67, 68, 68, 69, 70, 71, 71,
        72, 73, 74, 74, 75, 76, 77, 78, 78, 79, 80, 81, 82, 83, 83, 84,
        85, 86, 87, 88, 89, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99,
        100, 101, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 114, 115,
        116, 117, 118, 119, 120, 121, 122, 123, 124, 126, 127, 128, 129, 130, 131, 132,
        134, 135, 136, 137, 139, 140, 141, 142, 144, 145, 146, 147, 149, 150, 151, 153,
        154, 155, 157, 158, 159, 161, 162, 164, 165, 166, 168, 169, 171, 172, 174, 175,
        177, 178, 180, 181, 183, 184, 186, 188, 189, 191, 192, 194, 195, 197, 199, 200,
        202, 204, 205, 207, 209, 210, 212, 214, 215, 217, 219, 220, 222, 224, 225, 227,
        229, 230, 232, 234, 236, 237, 239, 241, 242, 244, 246, 248, 249, 251, 253, 255,
    };
    // Cells per row bucket, counted by the walk as it stores them, and the
    // lowest and highest bucket counted; all zero (and none) between fills.
    uint32_t bucketCounts[65536] = {};
    uint32_t lowBucket = 65535, highBucket = 0;
    // The coverage bytes of the sweep's open span.
    uint8_t spanCoverage[MAX_RUN_LENGTH] = {};
};

// The record of the drawing thread, which the path builder fills with.
extern PolygonRasterizer rasterizer;

void BeginSubpath(PolygonRasterizer& r, int32_t x, int32_t y);
void AddEdgeTo(PolygonRasterizer& r, int32_t x, int32_t y);
// Draws the polygon through the given writers and ends it.
void SweepCells(PolygonRasterizer& r, Argb colour, const CoverageWriters& writers);
// The sorted cells, every block, the block table; the record stays usable.
void FreeRasterizerBuffers(PolygonRasterizer& r);
