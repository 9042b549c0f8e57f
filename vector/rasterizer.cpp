// The anti-aliased even-odd polygon rasterizer's entry points: a polygon's
// subpaths and edges go to the edge walk (vector/edge_walk.h) with the store
// sink (vector/cell_store.h), which together compile into AddEdgeTo; the
// cells are put in order by FinishCells (vector/cell_store.cpp) and swept by
// SweepCells (vector/cell_sweep.cpp). All arithmetic after the fixed-point
// conversion is integer.
#include "vector/rasterizer.h"
#include "canvas/canvas.h"
#include "vector/cell_store.h"
#include "vector/edge_walk.h"

PolygonRasterizer rasterizer;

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
    StoreCells sink{r};
    if ((y >> 8) <= canvas.viewMaxY) MoveToCell(r, sink, x >> 8, y >> 8);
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
    StoreCells sink{r};
    RenderEdge(r, sink, x1, y1, x, y);
}
