// The rasterizer's steps that only SweepCells and the tests call.
#pragma once
#include "vector/rasterizer.h"

// Closes the open subpath and puts the cells in key order, ended by
// SORTED_CELLS_END; null when the polygon holds no cells (or could not be
// stored).
const Cell* FinishCells(PolygonRasterizer& r);
