// The polygon rasterizer's record and its steps, for the path builder and the
// shapes built on it. Coordinates here are 24.8 fixed point, viewport-relative,
// with pixel (i, j) spanning [i * 256, (i + 1) * 256) in X and likewise in Y.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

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

// A run of equal coverage: coverage in bits 0-7, length in bits 8-19.
struct CoverageRun {
    int32_t start;
    uint32_t value;
};

struct CoverageRow {
    uint32_t capacity;
    int32_t rowY;
    int32_t runCount;
    CoverageRun* runs;
};

typedef int32_t CoverageGamma[256];

const uint32_t CELLS_PER_BLOCK = 4096;
const uint32_t MAX_CELL_BLOCKS = 1024;
const uint32_t BLOCK_TABLE_STEP = 512;
const uint32_t SORTED_CELLS_STEP = 16384;
const uint32_t COVERAGE_RUNS_STEP = 1280;
const int32_t MAX_RUN_LENGTH = 4095;

struct PolygonRasterizer {
    int32_t minColumn, maxColumn;
    uint32_t blocksAllocated;
    uint32_t blockTableCapacity;
    uint32_t blocksInUse;
    uint32_t cellCount;
    Cell** blockTable;
    Cell* nextCell;
    Cell** sortedCells;
    uint32_t sortedCapacity;
    // Sort entries beside sortedCells (same capacity): the key in the high half,
    // biased so that unsigned order is signed key order, the cell's storage
    // index in the low half. The sort compares them without touching the cells.
    uint64_t* sortKeys;
    Cell current;
    int32_t currentX, currentY;
    int32_t startX, startY;
    int32_t subpathOpen;
    int32_t accumulating;
    int32_t outOfMemory;  // an array could not grow: the polygon is skipped
    CoverageRow row;
    CoverageGamma gamma;
};

extern PolygonRasterizer rasterizer;

void BeginSubpath(int32_t x, int32_t y);
void AddEdgeTo(int32_t x, int32_t y);
void RenderEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RenderRowSegment(int32_t row, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SetCurrentCell(int32_t column, int32_t row);
// Null when the polygon holds no cells (or could not be stored).
Cell** FinishCells();
void SweepCells(Argb colour);
void RenderCoverageRow(CoverageRow& row, Argb colour);
// Program exit: the run array, the sorted list, every block, the block table.
void FreeRasterizerBuffers();
