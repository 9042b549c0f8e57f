// The sweep of the sorted cells, left to right along each row: the running
// sum of covers gives the coverage of the pixels between cells, the area of a
// cell corrects its own pixel. Coverage is folded for even-odd, bent by the
// gamma curve and drawn through the selected coverage writers: runs of one
// coverage, and spans of lone edge pixels side by side, each at its own. All
// of it integer, inline in SweepCells.
#include "vector/rasterizer.h"
#include "vector/rasterizer_internal.h"
#include "canvas/canvas.h"
#include "canvas/coverage.h"
#include "canvas/span_rules.h"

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
