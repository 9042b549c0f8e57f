// Drawing the strings: the top band, then per string from top to bottom the
// band from its wave down to BAND_DEPTH below its rest line filled
// anti-aliased, and its dots. Each band covers the lower part of the one
// before, so a stripe shows from its wave down to the next string's wave. What
// a later band overwrites with its exact colour is not drawn (see SpanCut).
#include <math.h>
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "toy/render_frame.h"
#include "toy/render_internal.h"
#include "toy/field_internal.h"
#include "base/memory.h"
#include "base/workers.h"
#include "vector/path.h"
#include "vector/rasterizer.h"

// A band whose pixels come out exactly as its rules give them, which the
// parts left out below rely on: every outline point is converted plainly and
// the band holds far fewer cells than the rasterizer keeps (at most a few per
// pixel its outline crosses), so none is dropped.
int FindBandPlain(int r) {
    const float* h = StringHeights(r);
    float rest = (float)RestY(r);
    float climb = 0.0f, previous = StringY(h, 0, rest);
    for (int c = 0; c < waveField.columns; c++) {
        float y = StringY(h, c, rest);
        if (!(y >= -PLAIN_LIMIT && y <= PLAIN_LIMIT)) return 0;
        climb += fabsf(y - previous);
        previous = y;
    }
    return climb <= 1.0e6f;
}

// Sizes at which bands can be cut: at least two spans' worth of inner run,
// which must stay two pixels or more after the viewport's cut, and every x
// plain.
static int CutsFit() {
    const WaveField& f = waveField;
    return f.columns >= 5 && COLUMN_SPACING * (f.columns - 1) <= (int)PLAIN_LIMIT && canvas.viewMaxX >= 2;
}

void StartFrameRecord(FrameRecord* frame) {
    frame->spans = (waveField.columns - 1 + SPAN_MASSES - 1) / SPAN_MASSES;
    frame->cutsFit = CutsFit();
    int known = waveField.rows < PLAIN_CACHE ? waveField.rows : PLAIN_CACHE;
    frame->plainRows = known > 0 ? known : 0;
    frame->reachRows = 0;
    frame->shared = nullptr;
    frame->sharedRows = 0;
}

void FindPlainBands(FrameRecord* frame, int first, int end) {
    if (end > frame->plainRows) end = frame->plainRows;
    for (int r = first; r < end; r++) frame->plain[r] = (uint8_t)FindBandPlain(r);
}

void BeginFrameRecord(FrameRecord* frame) {
    StartFrameRecord(frame);
    FindPlainBands(frame, 0, frame->plainRows);
}

// Whether string r may draw in the rows that the row clip keeps; a string
// that cannot is left out, which changes nothing that the clip keeps.
static inline int MayReachClip(const FrameRecord& frame, int r) {
    return r >= frame.reachRows || (frame.reach[2 * r] <= rowClip.bottom && frame.reach[2 * r + 1] >= rowClip.top);
}

// The lowest row that band r's outline reaches over span j's pixel columns
// and one string segment beyond each side, so that no cell of it lies in a
// lower row anywhere near the span.
static int LowestRowNear(int r, int j) {
    const WaveField& f = waveField;
    const float* h = StringHeights(r);
    float rest = (float)RestY(r);
    int first = SPAN_MASSES * j - 1, last = SPAN_MASSES * (j + 1) + 1;
    if (first < 0) first = 0;
    if (last > f.columns - 1) last = f.columns - 1;
    int lowest = PointRow(StringY(h, first, rest));
    for (int c = first + 1; c <= last; c++) {
        int row = PointRow(StringY(h, c, rest));
        if (row > lowest) lowest = row;
    }
    return lowest;
}

// One pass over the bands from top to bottom: the frame's record, and the
// lowest rows of a string per span, found once for both bands that ask (its
// own and the one above it), in two slots by the string's parity, for fields
// of up to SPAN_CACHE spans.
static const int SPAN_CACHE = 2048;
struct BandPass {
    const FrameRecord* frame;
    PathFiller* filler;
    DiscRoutines* discs;
    int32_t lowestOf[2];
    int32_t lowestRows[2][SPAN_CACHE];
};

static int LowestRow(BandPass& pass, int r, int j) {
    if (pass.frame->spans > SPAN_CACHE) return LowestRowNear(r, j);
    int slot = r & 1;
    int32_t* rows = pass.lowestRows[slot];
    if (pass.lowestOf[slot] != r) {
        for (int k = 0; k < pass.frame->spans; k++) rows[k] = LowestRowNear(r, k);
        pass.lowestOf[slot] = r;
    }
    return rows[j];
}

// The first row of span j from which band r + 1 overwrites band r with its
// exact colour. Below the lowest row band r + 1's wave reaches near the span,
// its rows are, across the span, part of a run at full coverage, which the
// copy writer stores without reading the pixels. Band r's own wave stays above
// the row too, so the vertical steps between spans and the side columns (which
// show what lies beneath, as band r + 1 covers them only half) meet only
// straight edges: the rows above each span's cut get the cells they get
// without the cut. Past the band's bottom it means no cut.
static int SpanCut(BandPass& pass, int r, int j) {
    int next = LowestRow(pass, r + 1, j), own = LowestRow(pass, r, j);
    return (next > own ? next : own) + 2;
}

// The y at which span j of band r ends: on a row boundary above the cut, or
// the band's own bottom.
static float SpanBottom(BandPass& pass, int r, int j, int cutting) {
    float bottom = (float)(RestY(r) + BAND_DEPTH);
    if (!cutting) return bottom;
    int cut = SpanCut(pass, r, j);
    return cut <= RestY(r) + BAND_DEPTH ? (float)cut - 0.5f : bottom;
}

// Whether band r stops at its cut (see SpanCut): band r + 1 exists and both
// bands are plain.
static int Cutting(const FrameRecord& frame, int r) {
    return r + 1 < waveField.rows && frame.cutsFit && BandIsPlain(frame, r) && BandIsPlain(frame, r + 1);
}

// Band r's outline (sides 0), or the lower halves of its side columns below
// the levels its outline's bottom stops at (sides 1), as path commands.
struct BandLevels {
    float left, right;
};
static void TraceBand(BandPass& pass, PathFiller& path, int r, int cutting, int sides, BandLevels* levels) {
    const WaveField& f = waveField;
    const float* heights = StringHeights(r);
    int restY = RestY(r);
    float rest = (float)restY;
    float right = (float)(COLUMN_SPACING * (f.columns - 1));
    float bottom = (float)(restY + BAND_DEPTH);
    if (sides) {
        if (levels->left < bottom) {
            PathMoveTo(path, 0.0f, levels->left);
            PathLineTo(path, 0.5f, levels->left);
            PathLineTo(path, 0.5f, bottom);
            PathLineTo(path, 0.0f, bottom);
        }
        if (levels->right < bottom) {
            PathMoveTo(path, right - 0.5f, levels->right);
            PathLineTo(path, right, levels->right);
            PathLineTo(path, right, bottom);
            PathLineTo(path, right - 0.5f, bottom);
        }
        return;
    }
    for (int c = 0; c < f.columns; c++) {
        float x = (float)(COLUMN_SPACING * c);
        if (c == 0)
            PathMoveTo(path, x, StringY(heights, c, rest));
        else
            PathLineTo(path, x, StringY(heights, c, rest));
    }
    int spans = pass.frame->spans;
    // The bottom from right to left, stepping on pixel boundaries between spans.
    float level = SpanBottom(pass, r, spans - 1, cutting);
    levels->right = level;
    PathLineTo(path, right, level);
    for (int j = spans - 1; j > 0; j--) {
        float x = (float)(SPAN_PIXELS * j) - 0.5f;
        PathLineTo(path, x, level);
        level = SpanBottom(pass, r, j - 1, cutting);
        PathLineTo(path, x, level);
    }
    PathLineTo(path, 0.0f, level);
    levels->left = level;
}

// A fill that a stripe's filler could not hold, filled again by the drawing
// thread's filler over the stripe's rows (see FillBand).
struct Refill {
    PolygonRasterizer* rows;  // the rows the stripe's filler fills
    void (*fill)(void* what);
    void* what;
};

static void RefillOnDrawingFiller(void* context) {
    Refill& b = *(Refill*)context;
    PolygonRasterizer& raster = *pathFiller.raster;
    const int32_t first = raster.firstRow, last = raster.lastRow;
    raster.firstRow = b.rows->firstRow;
    raster.lastRow = b.rows->lastRow;
    b.fill(b.what);
    raster.firstRow = first;
    raster.lastRow = last;
}

static void RefillAlone(PolygonRasterizer* rows, void (*fill)(void* what), void* what) {
    Refill refill = {rows, fill, what};
    allocationsOptional = 0;
    RunAlone(RefillOnDrawingFiller, &refill);
    allocationsOptional = 1;
}

struct BandFill {
    BandPass* pass;
    int r, cutting, sides;
    BandLevels* levels;
};

static void TraceAndFill(void* what) {
    BandFill& b = *(BandFill*)what;
    TraceBand(*b.pass, pathFiller, b.r, b.cutting, b.sides, b.levels);
    PathFill(pathFiller, waveField.rowColors[b.r + 1], BLEND_COPY);
}

// One fill of band r. A stripe's own filler only serves speed: where its
// buffers cannot grow (quietly, see allocationsOptional), the polygon is
// dropped before its sweep has written a pixel and the drawing thread's
// filler, idle while the stripes are drawn, fills it over the same rows; its
// buffers are the picture's, so the pixels come out as they would have.
static void FillBand(BandPass& pass, int r, int cutting, int sides, BandLevels* levels) {
    PathFiller& path = *pass.filler;
    const unsigned refused = optionalRefusals;
    TraceBand(pass, path, r, cutting, sides, levels);
    FlushSubpath(path);
    // A record that missed a point is no record: every stripe builds the band.
    if (path.record) {
        PathFill(path, waveField.rowColors[r + 1], BLEND_COPY);
        if (optionalRefusals != refused) path.record->full = 1;
        return;
    }
    // Subpaths already with the rasterizer are dropped with the polygon.
    if (optionalRefusals != refused && path.pending) path.raster->outOfMemory = 1;
    PathFill(path, waveField.rowColors[r + 1], BLEND_COPY);
    if (optionalRefusals == refused) return;
    BandFill fill = {&pass, r, cutting, sides, levels};
    RefillAlone(path.raster, TraceAndFill, &fill);
}

// With `cutting`, each span of band r stops at its cut; its two side columns
// go down to the bottom regardless, in a second fill of their halves that the
// band covers.
static void FillWholeBand(BandPass& pass, int r, int cutting) {
    float bottom = (float)(RestY(r) + BAND_DEPTH);
    BandLevels levels;
    FillBand(pass, r, cutting, 0, &levels);
    if (levels.left < bottom || levels.right < bottom) FillBand(pass, r, cutting, 1, &levels);
}

static inline void DrawDot(BandPass& pass, int c, int32_t row, float radius) {
    if (pass.discs)
        DrawDisc(*pass.discs, COLUMN_SPACING * c, row, radius, 0xFFFFFFFFu, BLEND_COPY);
    else
        DrawDisc(COLUMN_SPACING * c, row, radius, 0xFFFFFFFFu, BLEND_COPY);
}

static void DrawString(BandPass& pass, int r, int cutting) {
    const WaveField& f = waveField;
    FillWholeBand(pass, r, cutting);
    if (!f.showDots) return;
    const float* heights = StringHeights(r);
    float rest = (float)RestY(r);
    for (int c = 0; c < f.columns; c++) {
        Dot dot = DotOf(heights, c, rest);
        DrawDot(pass, c, DotRow(dot), dot.radius);
    }
}

struct RecordedBandFill {
    const PathRecord* record;
    int32_t fill;
};

static void FillRecorded(void* what) {
    RecordedBandFill& b = *(RecordedBandFill*)what;
    FillRecordedFill(pathFiller, *b.record, b.fill);
}

// A string from its shared record: the band's fills, then the dots of the
// runs that reach the row clip (the others would draw nothing). A fill whose
// cells the stripe's filler could not hold wrote nothing, and is filled again
// by the drawing thread's filler, as in FillBand.
static void DrawSharedString(BandPass& pass, const SharedString& s) {
    PathFiller& path = *pass.filler;
    for (int32_t i = 0; i < s.band.fillCount && !s.band.full; i++) {
        const unsigned refused = optionalRefusals;
        FillRecordedFill(path, s.band, i);
        if (optionalRefusals == refused) continue;
        RecordedBandFill fill = {&s.band, i};
        RefillAlone(path.raster, FillRecorded, &fill);
    }
    for (int32_t k = 0; k < s.dotCount; k += DOT_RUN) {
        const int32_t* rows = s.dotRunRows + 2 * (k / DOT_RUN);
        if (rows[0] > rowClip.bottom || rows[1] < rowClip.top) continue;
        const int32_t end = k + DOT_RUN < s.dotCount ? k + DOT_RUN : s.dotCount;
        for (int32_t c = k; c < end; c++) DrawDot(pass, c, s.dots[c].row, s.dots[c].radius);
    }
}

// String r's band into its record and its dots, with the rows they reach.
static void ShareString(BandPass& pass, int r, int cutting, SharedString& s, int32_t* top, int32_t* bottom) {
    const WaveField& f = waveField;
    PathFiller& recorder = *pass.filler;
    ClearPathRecord(s.band);
    recorder.record = &s.band;
    FillWholeBand(pass, r, cutting);
    recorder.record = nullptr;
    int32_t low = s.band.top, high = s.band.bottom;
    if (low > high) {
        low = INT32_MAX;
        high = INT32_MIN;
    }
    s.dotCount = f.showDots ? f.columns : 0;
    const float* heights = StringHeights(r);
    float rest = (float)RestY(r);
    for (int32_t k = 0; k < s.dotCount; k += DOT_RUN) {
        const int32_t end = k + DOT_RUN < s.dotCount ? k + DOT_RUN : s.dotCount;
        int32_t runTop = INT32_MAX, runBottom = INT32_MIN;
        for (int32_t c = k; c < end; c++) {
            Dot dot = DotOf(heights, c, rest);
            int32_t dotTop, dotBottom;
            DotRows(dot, &dotTop, &dotBottom);
            s.dots[c] = {DotRow(dot), dot.radius};
            if (dotTop < runTop) runTop = dotTop;
            if (dotBottom > runBottom) runBottom = dotBottom;
        }
        s.dotRunRows[2 * (k / DOT_RUN)] = runTop;
        s.dotRunRows[2 * (k / DOT_RUN) + 1] = runBottom;
        if (runTop < low) low = runTop;
        if (runBottom > high) high = runBottom;
    }
    *top = low;
    *bottom = high;
}

// The top band, rows 0 to BAND_DEPTH. Where the first band is plain, each span
// stops two rows below that band's wave near it: from there on the first band,
// or where it is cut the bands after it, overwrite the inner columns exactly.
// The side columns, which the first band covers only half, go down whole.
static void DrawTopBand(BandPass& pass) {
    const WaveField& f = waveField;
    const FrameRecord& frame = *pass.frame;
    if (rowClip.top > BAND_DEPTH) return;  // (every fill keeps to the row clip)
    if (f.rows < 1 || !frame.cutsFit || !BandIsPlain(frame, 0)) {
        FillRectangle({0, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
        return;
    }
    int right = COLUMN_SPACING * (f.columns - 1);
    FillRectangle({0, 0, 0, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    FillRectangle({right, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    for (int j = 0; j < frame.spans; j++) {
        int hiddenFrom = LowestRow(pass, 0, j) + 2;
        int bottom = hiddenFrom - 1 < BAND_DEPTH ? hiddenFrom - 1 : BAND_DEPTH;
        int left = j == 0 ? 1 : SPAN_PIXELS * j;
        int last = SPAN_PIXELS * (j + 1) - 1 < right - 1 ? SPAN_PIXELS * (j + 1) - 1 : right - 1;
        FillRectangle({left, 0, last, bottom}, f.rowColors[0], BLEND_COPY);
    }
}

static void BeginBandPass(BandPass& pass, const FrameRecord& frame, PathFiller& filler, DiscRoutines* discs) {
    pass.frame = &frame;
    pass.filler = &filler;
    pass.discs = discs;
    pass.lowestOf[0] = pass.lowestOf[1] = -1;
}

// Below its outline's rows and its dots a band reaches down to its bottom row,
// half covered, and no further. A band that does not fit its record is left
// for the stripes to build. The plainness of the band after the last is
// another part's to store: it is found here again for the last band's cut.
void ShareStrings(FrameRecord* frame, PathFiller& recorder, int first, int end) {
    FindPlainBands(frame, first, end);
    const int afterPlain = end < waveField.rows && FindBandPlain(end);
    BandPass pass;
    BeginBandPass(pass, *frame, recorder, nullptr);
    const int shared = frame->sharedRows < end ? frame->sharedRows : end;
    int r = first;
    for (; r < shared; r++) {
        int32_t top, bottom;
        const int cutting = r + 1 < waveField.rows && frame->cutsFit && BandIsPlain(*frame, r) &&
                            (r + 1 < end ? BandIsPlain(*frame, r + 1) : afterPlain);
        ShareString(pass, r, cutting, frame->shared[r], &top, &bottom);
        if (frame->shared[r].band.full) StringRows(r, &top, &bottom);
        if (r >= PLAIN_CACHE) continue;
        int32_t bandBottom = RestY(r) + BAND_DEPTH + 1;
        frame->reach[2 * r] = top;
        frame->reach[2 * r + 1] = bottom > bandBottom ? bottom : bandBottom;
    }
    if (end > PLAIN_CACHE) end = PLAIN_CACHE;
    for (; r < end; r++) {
        int32_t top, bottom;
        StringRows(r, &top, &bottom);
        int32_t bandBottom = RestY(r) + BAND_DEPTH + 1;
        frame->reach[2 * r] = top;
        frame->reach[2 * r + 1] = bottom > bandBottom ? bottom : bandBottom;
    }
}

void DrawMovedField(const FrameRecord& frame, PathFiller& filler, DiscRoutines* discs) {
    const WaveField& f = waveField;
    if (!f.rowColors) return;
    BandPass pass;
    BeginBandPass(pass, frame, filler, discs);
    DrawTopBand(pass);
    for (int r = 0; r < f.rows; r++) {
        if (!MayReachClip(frame, r)) continue;
        if (r < frame.sharedRows && !frame.shared[r].band.full)
            DrawSharedString(pass, frame.shared[r]);
        else
            DrawString(pass, r, Cutting(frame, r));
    }
}

void DrawWaveField() {
    for (int r = 0; r < waveField.rows; r++) IntegrateRow(r);
    FrameRecord frame;
    BeginFrameRecord(&frame);
    DrawMovedField(frame, pathFiller, nullptr);
}
