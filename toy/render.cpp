// Drawing the strings: the top band, then per string from top to bottom the
// band from its wave down to BAND_DEPTH below its rest line filled
// anti-aliased, and its dots. Each band covers the lower part of the one
// before, so a stripe shows from its wave down to the next string's wave. What
// a later band overwrites with its exact colour is not drawn, and the frame's
// multiply pass darkens only the pixels that no band overwrites that way.
#include "toy/toy.h"
#include <math.h>
#include <string.h>
#include "base/memory.h"
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "toy/field.h"
#include "vector/path.h"

// A string's outline lies at most this far below its rest line, so that it
// starts no lower than the bottom of the band above it.
static const float LOWEST_DISPLACEMENT = (float)(ROW_SPACING - BAND_DEPTH);

// Beyond this the path builder clips in double precision; the hidden parts
// below are only left out where every outline point is converted plainly.
static const float PLAIN_LIMIT = 15000.0f;

// The bottom of a band is cut per span of this many string segments, each
// span as deep as the next band leaves it visible there.
static const int SPAN_MASSES = 4;
static const int SPAN_PIXELS = SPAN_MASSES * COLUMN_SPACING;

static const Argb DARKEN_GREY = 0xFF787878u;

static float StringY(const float* heights, int c, float rest) {
    float d = HEIGHT_SCALE * heights[c];
    if (d < LOWEST_DISPLACEMENT) d = LOWEST_DISPLACEMENT;
    return rest - d;
}

static const float* StringHeights(int r) { return waveField.heights + (int64_t)r * waveField.columns; }
static int RestY(int r) { return waveField.topRowY + ROW_SPACING * r; }

// The pixel row an outline point lands in is floor(y + 0.5), the row of its
// cells (see StringRows); the cuts below keep a spare row beyond it. Only
// taken of plain points (|y| <= PLAIN_LIMIT), where the truncation is exact.
static inline int PointRow(float y) {
    float t = y + 0.5f;
    int i = (int)t;
    return i - (t < (float)i);
}

// A band whose pixels come out exactly as its rules give them, which the
// parts left out below rely on: every outline point is converted plainly and
// the band holds far fewer cells than the rasterizer keeps (at most a few per
// pixel its outline crosses), so none is dropped.
static int FindBandPlain(int r) {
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

// Each band's plainness, found once for the first PLAIN_CACHE strings while a
// frame is drawn (nothing moves the heights then), and where asked otherwise.
static const int PLAIN_CACHE = 4096;
static uint8_t plainBands[PLAIN_CACHE];
static int plainBandsKnown;

static int BandIsPlain(int r) { return plainBandsKnown && r < PLAIN_CACHE ? plainBands[r] : FindBandPlain(r); }

static void KnowPlainBands(int known) {
    plainBandsKnown = 0;
    if (!known) return;
    for (int r = 0; r < waveField.rows && r < PLAIN_CACHE; r++) plainBands[r] = (uint8_t)FindBandPlain(r);
    plainBandsKnown = 1;
}

// Sizes at which bands can be cut: at least two spans' worth of inner run,
// which must stay two pixels or more after the viewport's cut, and every x
// plain.
static int CutsFit() {
    const WaveField& f = waveField;
    return f.columns >= 5 && COLUMN_SPACING * (f.columns - 1) <= (int)PLAIN_LIMIT && canvas.viewMaxX >= 2;
}

static int SpanCount() { return (waveField.columns - 1 + SPAN_MASSES - 1) / SPAN_MASSES; }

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

// The lowest rows of a string per span, found once for both bands that ask
// (its own and the one above it) while the field is drawn, in two slots by
// the string's parity, for fields of up to SPAN_CACHE spans.
static const int SPAN_CACHE = 2048;
static int32_t lowestRows[2][SPAN_CACHE];
static int lowestOf[2];
static int lowestKnown;

static int LowestRow(int r, int j) {
    if (!lowestKnown) return LowestRowNear(r, j);
    int slot = r & 1;
    if (lowestOf[slot] != r) {
        for (int k = 0; k < SpanCount(); k++) lowestRows[slot][k] = LowestRowNear(r, k);
        lowestOf[slot] = r;
    }
    return lowestRows[slot][j];
}

// The first row of span j from which band r + 1 overwrites band r with its
// exact colour. Below the lowest row band r + 1's wave reaches near the span,
// its rows are, across the span, part of a run at full coverage, which the
// copy writer stores without reading the pixels. Band r's own wave stays above
// the row too, so the vertical steps between spans and the side columns (which
// show what lies beneath, as band r + 1 covers them only half) meet only
// straight edges: the rows above each span's cut get the cells they get
// without the cut. Past the band's bottom it means no cut.
static int SpanCut(int r, int j) {
    int next = LowestRow(r + 1, j), own = LowestRow(r, j);
    return (next > own ? next : own) + 2;
}

// The y at which span j of band r ends: on a row boundary above the cut, or
// the band's own bottom.
static float SpanBottom(int r, int j, int cutting) {
    float bottom = (float)(RestY(r) + BAND_DEPTH);
    if (!cutting) return bottom;
    int cut = SpanCut(r, j);
    return cut <= RestY(r) + BAND_DEPTH ? (float)cut - 0.5f : bottom;
}

// cutting: band r + 1 exists and both bands are plain, so each span of band r
// stops at its cut (see SpanCut); its two side columns go down to the bottom
// regardless, in a second fill of their halves that the band covers.
static void DrawString(int r, int cutting) {
    const WaveField& f = waveField;
    const float* heights = StringHeights(r);
    int restY = RestY(r);
    float rest = (float)restY;
    for (int c = 0; c < f.columns; c++) {
        float x = (float)(COLUMN_SPACING * c);
        if (c == 0)
            PathMoveTo(x, StringY(heights, c, rest));
        else
            PathLineTo(x, StringY(heights, c, rest));
    }
    float right = (float)(COLUMN_SPACING * (f.columns - 1));
    float bottom = (float)(restY + BAND_DEPTH);
    int spans = SpanCount();
    // The bottom from right to left, stepping on pixel boundaries between spans.
    float level = SpanBottom(r, spans - 1, cutting);
    float rightLevel = level;
    PathLineTo(right, level);
    for (int j = spans - 1; j > 0; j--) {
        float x = (float)(SPAN_PIXELS * j) - 0.5f;
        PathLineTo(x, level);
        level = SpanBottom(r, j - 1, cutting);
        PathLineTo(x, level);
    }
    PathLineTo(0.0f, level);
    PathFill(f.rowColors[r + 1], BLEND_COPY);
    if (level < bottom || rightLevel < bottom) {
        if (level < bottom) {
            PathMoveTo(0.0f, level);
            PathLineTo(0.5f, level);
            PathLineTo(0.5f, bottom);
            PathLineTo(0.0f, bottom);
        }
        if (rightLevel < bottom) {
            PathMoveTo(right - 0.5f, rightLevel);
            PathLineTo(right, rightLevel);
            PathLineTo(right, bottom);
            PathLineTo(right - 0.5f, bottom);
        }
        PathFill(f.rowColors[r + 1], BLEND_COPY);
    }
    if (!f.showDots) return;
    for (int c = 0; c < f.columns; c++) {
        float d = HEIGHT_SCALE * heights[c];
        float y = rest - d;
        // Far outside the viewport a dot is culled anyway; keep the conversion defined.
        if (!(y > -1.0e6f)) y = -1.0e6f;
        if (y > 1.0e6f) y = 1.0e6f;
        DrawDisc(COLUMN_SPACING * c, (int)y, fabsf(d * 0.01f) + 0.5f, 0xFFFFFFFFu, BLEND_COPY);
    }
}

// The top band, rows 0 to BAND_DEPTH. Where the first band is plain, each span
// stops two rows below that band's wave near it: from there on the first band,
// or where it is cut the bands after it, overwrite the inner columns exactly.
// The side columns, which the first band covers only half, go down whole.
static void DrawTopBand() {
    const WaveField& f = waveField;
    if (f.rows < 1 || !CutsFit() || !BandIsPlain(0)) {
        FillRectangle({0, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
        return;
    }
    int right = COLUMN_SPACING * (f.columns - 1);
    FillRectangle({0, 0, 0, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    FillRectangle({right, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    for (int j = 0; j < SpanCount(); j++) {
        int hiddenFrom = LowestRow(0, j) + 2;
        int bottom = hiddenFrom - 1 < BAND_DEPTH ? hiddenFrom - 1 : BAND_DEPTH;
        int left = j == 0 ? 1 : SPAN_PIXELS * j;
        int last = SPAN_PIXELS * (j + 1) - 1 < right - 1 ? SPAN_PIXELS * (j + 1) - 1 : right - 1;
        FillRectangle({left, 0, last, bottom}, f.rowColors[0], BLEND_COPY);
    }
}

// The bands of the rows already moved this frame.
static void DrawMovedField() {
    const WaveField& f = waveField;
    if (!f.rowColors) return;
    lowestKnown = SpanCount() <= SPAN_CACHE;
    lowestOf[0] = lowestOf[1] = -1;
    DrawTopBand();
    int cutsFit = CutsFit();
    int plain = f.rows > 0 && cutsFit && BandIsPlain(0);
    for (int r = 0; r < f.rows; r++) {
        int nextPlain = r + 1 < f.rows && cutsFit && BandIsPlain(r + 1);
        DrawString(r, plain && nextPlain);
        plain = nextPlain;
    }
    lowestKnown = 0;
}

// A row's integration reads and writes that row alone, and the drawing only
// reads the heights: moving every row first ends the frame the same.
static void MoveAllRows() {
    for (int r = 0; r < waveField.rows; r++) IntegrateRow(r);
}

void DrawWaveField() {
    MoveAllRows();
    DrawMovedField();
}

// The rule of the multiply pass, in one place: the pixels whose darkened
// value can still show once the frame is drawn, as rectangles, given the rows
// moved and the state of the frame. A pixel may skip the multiply only if a
// later write in the frame stores an exact colour over it, whatever it held:
// - rows 0 to BAND_DEPTH: the top band (or, below its cut, the first bands);
// - rows 179 to 209 below the rest line of a plain band, inner columns 1 to the
//   column before the band's right end: that band's run at full coverage (or,
//   below its cut, the next band's; see SpanCut).
// Everything else shows: the side columns under half coverage, the rows a
// wave may cross, every band's half-covered bottom row, whatever lies right of
// the strings, the whole picture when the field has no colours, and the help
// panel's area where it lies over these (it blends, so it hides nothing).
static void ForEachShowingRect(void (*visit)(ViewRect)) {
    const WaveField& f = waveField;
    const int maxX = canvas.viewMaxX, maxY = canvas.viewMaxY;
    if (!canvas.pixels || !canvas.viewFirstPixel) return;
    if (!f.rowColors) {
        visit({0, 0, maxX, maxY});
        return;
    }
    int right = COLUMN_SPACING * (f.columns - 1);
    int innerLast = right - 1 < maxX ? right - 1 : maxX;
    int y = BAND_DEPTH + 1;  // the first row that the top band leaves
    if (innerLast >= 2) {
        for (int r = 0; r < f.rows && y <= maxY; r++) {
            int from = RestY(r) + 1 - (int)LOWEST_DISPLACEMENT, to = RestY(r) + BAND_DEPTH - 1;
            if (from < y || !BandIsPlain(r)) continue;
            if (from > maxY) break;
            if (from > y) visit({0, y, maxX, from - 1});
            if (to > maxY) to = maxY;
            visit({0, from, 0, to});
            if (innerLast < maxX) visit({innerLast + 1, from, maxX, to});
            y = to + 1;
        }
    }
    if (y <= maxY) visit({0, y, maxX, maxY});
}

static void DarkenRect(ViewRect rect) { FillRectangle(rect, DARKEN_GREY, BLEND_MUL); }

void DarkenWhatShows() { ForEachShowingRect(DarkenRect); }

// --- A picture at rest ---
// A frame draws the same picture as the last one when both run the same
// drawing commands over the same canvas. The commands follow from the rows
// moved this frame (each mass's dot y and radius, from which its outline point
// follows too), the colours, dots, help and sizes; a pixel's new value follows
// from the commands and its own old value, and only for the pixels of
// ForEachShowingRect, since all others are stored exactly. So once a frame
// runs the commands of the frame before and leaves those pixels as that frame
// left them, the canvas is at its fixed point and every further frame with the
// same commands would draw it again byte for byte.
struct RestRecord {
    uint32_t* keys;        // per mass: the bits of its dot y and radius
    Argb* colors;          // rowColors, rows + 1
    Argb* showing;         // the showing pixels after the last frame drawn
    uint8_t* stringChanged;  // per string: a key of it differs from the last frame's
    int32_t* hulls;        // per string: the first and last row it may draw in
    uint8_t* changedRows;  // per viewport row: it may differ from the last frame
    uint8_t* drawRows;     // per viewport row: this frame draws it (the second half of changedRows' block)
    uint32_t keyCapacity;  // masses
    uint32_t colorCapacity;
    uint32_t showingCapacity;
    uint32_t rowCapacity;  // viewport rows
    int32_t columns, rows, topRowY, showDots, helpVisible;
    const BitmapFont* font;
    const Argb* pixels;
    CanvasViewport viewport;
    int32_t width, height;
    int32_t valid;         // the keys above are the last frame's
    int32_t layoutSame;    // all but the keys are as in the last frame
    int32_t showingKept;   // `showing` holds the last frame's showing pixels
    int32_t hullsKept;     // `hulls` holds the last frame's rows
    int32_t rowsKept;      // `changedRows` holds the rows the last frame drawn may have changed
    int32_t atRest;        // the last frame drawn left the canvas as it was
};

static RestRecord rest;

static uint32_t showingCount;
static void CountRect(ViewRect r) { showingCount += (uint32_t)(r.right - r.left + 1) * (uint32_t)(r.bottom - r.top + 1); }

// The keys of this frame against the last frame's, which they replace.
static int SameCommands() {
    const WaveField& f = waveField;
    uint32_t masses = (uint32_t)((int64_t)f.rows * f.columns);
    rest.layoutSame = 0;
    if (!rest.keys || masses > rest.keyCapacity || (uint32_t)f.rows + 1 > rest.colorCapacity || !f.rowColors)
        return 0;
    int layout = rest.valid && rest.columns == f.columns && rest.rows == f.rows && rest.topRowY == f.topRowY &&
               rest.showDots == f.showDots && rest.helpVisible == toyState.helpVisible && rest.font == toyState.helpFont &&
               rest.pixels == canvas.pixels && rest.width == canvas.width && rest.height == canvas.height &&
               rest.viewport.left == canvas.viewport.left && rest.viewport.top == canvas.viewport.top &&
               rest.viewport.right == canvas.viewport.right && rest.viewport.bottom == canvas.viewport.bottom;
    for (int i = 0; i <= f.rows; i++) {
        layout &= rest.colors[i] == f.rowColors[i];
        rest.colors[i] = f.rowColors[i];
    }
    int same = layout;
    uint32_t* key = rest.keys;
    for (int r = 0; r < f.rows; r++) {
        const float* h = StringHeights(r);
        float restY = (float)RestY(r);
        int sameString = 1;
        for (int c = 0; c < f.columns; c++, key += 2) {
            union { float f; uint32_t u; } y, radius;
            float d = HEIGHT_SCALE * h[c];
            y.f = restY - d;
            radius.f = fabsf(d * 0.01f) + 0.5f;
            sameString &= key[0] == y.u && key[1] == radius.u;
            key[0] = y.u;
            key[1] = radius.u;
        }
        rest.stringChanged[r] = (uint8_t)!sameString;
        same &= sameString;
    }
    rest.layoutSame = layout;
    rest.columns = f.columns;
    rest.rows = f.rows;
    rest.topRowY = f.topRowY;
    rest.showDots = f.showDots;
    rest.helpVisible = toyState.helpVisible;
    rest.font = toyState.helpFont;
    rest.pixels = canvas.pixels;
    rest.width = canvas.width;
    rest.height = canvas.height;
    rest.viewport = canvas.viewport;
    rest.valid = 1;
    return same;
}

// Compares the showing pixels with those kept from the last frame and keeps
// the new ones; 0 when they differ or do not fit.
static Argb* showingCursor;
static int showingSame;
static void KeepRect(ViewRect r) {
    for (int y = r.top; y <= r.bottom; y++) {
        const Argb* p = (const Argb*)canvas.rowTable[y] + r.left;
        uint32_t differ = 0;
        for (int x = 0; x <= r.right - r.left; x++, showingCursor++) {
            differ |= *showingCursor ^ p[x];
            *showingCursor = p[x];
        }
        if (differ) {
            showingSame = 0;
            if ((uint32_t)y < rest.rowCapacity) rest.changedRows[y] = 1;
        }
    }
}

static int KeepShowing() {
    showingCount = 0;
    ForEachShowingRect(CountRect);
    if (!rest.showing || showingCount > rest.showingCapacity) return 0;
    showingCursor = rest.showing;
    showingSame = 1;
    ForEachShowingRect(KeepRect);
    return 1;
}

// --- The rows a frame changed ---
// Beside the showing pixels, every pixel is stored exactly by a later write,
// so it follows from the commands alone. For a plain band, its string's
// outline and dots reach only the rows between the outline's highest and
// lowest points and the dots' extent: above them the band draws nothing;
// below them, down to its cut, it is one run at full coverage between its
// sides (which are showing pixels); below its cut the next band stores its
// exact colour whatever the cut (see SpanCut). The top band's cut follows the
// first string within the same rows. So a pixel that is not showing can change
// only in the rows of a string whose keys changed, this frame's or the last
// frame's, or anything between them; the showing pixels are compared.

static const int32_t ALL_ROWS_FIRST = -2147483647 - 1, ALL_ROWS_LAST = 2147483647;

// The rows string r may change: those of its outline points and of its dots.
// A plain point's cells lie in its rounded row (the conversion to 24.8 scales
// the same y + 0.5 by 256, exactly), but for y + 0.5 just below zero, whose
// truncation gives row 0; its cut moves only within rows that the next band
// stores exactly (see SpanCut). A disc of radius r reaches trunc(r + 0.5) rows
// past its centre row. All rows when the band is not plain.
static void StringRows(int r, int32_t* first, int32_t* last) {
    const WaveField& f = waveField;
    const float* h = StringHeights(r);
    float restY = (float)RestY(r);
    // Plain rows, dot centres within a million and reaches within 2^24 keep
    // every sum below in 32 bits.
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int c = 0; c < f.columns; c++) {
        float y = StringY(h, c, restY);
        if (!(y >= -PLAIN_LIMIT && y <= PLAIN_LIMIT)) {
            *first = ALL_ROWS_FIRST;
            *last = ALL_ROWS_LAST;
            return;
        }
        int32_t row = PointRow(y);
        if (row < top) top = row;
        if (row + 1 > bottom) bottom = row + 1;
        if (!f.showDots) continue;
        float d = HEIGHT_SCALE * h[c];
        float dotY = restY - d;
        if (!(dotY > -1.0e6f)) dotY = -1.0e6f;
        if (dotY > 1.0e6f) dotY = 1.0e6f;
        float radius = fabsf(d * 0.01f) + 0.5f;
        if (!(radius < 16777216.0f)) radius = 16777216.0f;
        int32_t reach = (int32_t)(radius + 0.5f), centre = (int32_t)dotY;
        if (centre - reach < top) top = centre - reach;
        if (centre + reach > bottom) bottom = centre + reach;
    }
    *first = top < -1 ? -1 : top;
    *last = bottom > canvas.viewHeight ? canvas.viewHeight : bottom;
}

static void MarkRows(int64_t first, int64_t last) {
    if (first < 0) first = 0;
    if (last > (int64_t)canvas.viewHeight - 1) last = (int64_t)canvas.viewHeight - 1;
    if (first <= last) memset(rest.changedRows + first, 1, (size_t)(last - first + 1));
}

// With `tracking`, marks the rows of every string that changed, from this
// frame's rows and the last frame's; keeps this frame's rows either way.
static void MarkStringRows(int tracking) {
    for (int r = 0; r < waveField.rows; r++) {
        if (tracking && !rest.stringChanged[r]) continue;
        int32_t* hull = rest.hulls + 2 * r;
        int32_t first, last;
        StringRows(r, &first, &last);
        if (tracking) MarkRows(first < hull[0] ? first : hull[0], last > hull[1] ? last : hull[1]);
        hull[0] = first;
        hull[1] = last;
    }
    rest.hullsKept = 1;
}

void AllocateRestRecord() {
    FreeRestRecord();
    const WaveField& f = waveField;
    uint32_t masses = (uint32_t)((int64_t)f.rows * f.columns);
    showingCount = 0;
    ForEachShowingRect(CountRect);  // as many as the field at rest shows
    uint32_t viewRows = canvas.viewHeight > 0 ? (uint32_t)canvas.viewHeight : 0u;
    // Without room nothing is skipped; the toy runs as it would without this.
    rest.keys = (uint32_t*)AlignedAlloc16(masses * 8u + 16u, 0);
    rest.colors = (Argb*)AlignedAlloc16(((uint32_t)f.rows + 1u) * 4u, 0);
    rest.showing = (Argb*)AlignedAlloc16(showingCount * 4u + 16u, 0);
    rest.stringChanged = (uint8_t*)AlignedAlloc16((uint32_t)f.rows + 16u, 0);
    rest.hulls = (int32_t*)AlignedAlloc16((uint32_t)f.rows * 8u + 16u, 0);
    rest.changedRows = (uint8_t*)AlignedAlloc16(2u * viewRows + 16u, 0);
    rest.drawRows = rest.changedRows ? rest.changedRows + viewRows : nullptr;
    if (!rest.keys || !rest.colors || !rest.showing || !rest.stringChanged || !rest.hulls || !rest.changedRows) {
        FreeRestRecord();
        return;
    }
    rest.keyCapacity = masses;
    rest.colorCapacity = (uint32_t)f.rows + 1u;
    rest.showingCapacity = showingCount;
    rest.rowCapacity = viewRows;
}

void FreeRestRecord() {
    AlignedFree(rest.keys);
    AlignedFree(rest.colors);
    AlignedFree(rest.showing);
    AlignedFree(rest.stringChanged);
    AlignedFree(rest.hulls);
    if (changedViewRows == rest.changedRows) changedViewRows = nullptr;
    AlignedFree(rest.changedRows);
    rest = RestRecord{};
}

// --- Drawing in part ---
// A pixel's new value follows from the commands and its own old value. So a
// pixel that the last frame left as it was, and that no string changed since
// may reach, comes out of this frame as it went in: only the rows the last
// frame may have changed (its changedRows) and those of the strings changed
// now are drawn, and the row clip keeps everything drawn to them.

// drawRows: those rows, from changedRows before it is cleared for this frame
// and after this frame's strings are marked in it; the first and last of them
// in *first and *last (first > last: none).
static void RowsToDraw(int32_t* first, int32_t* last) {
    const int32_t n = canvas.viewHeight;
    memcpy(rest.drawRows, rest.changedRows, (size_t)n);
    memset(rest.changedRows, 0, (size_t)n);
    MarkStringRows(1);
    int32_t a = n, b = -1;
    for (int32_t y = 0; y < n; y++) {
        rest.drawRows[y] |= rest.changedRows[y];
        if (rest.drawRows[y]) {
            if (a == n) a = y;
            b = y;
        }
    }
    *first = a;
    *last = b;
}

int RenderToyFrame() {
    MoveAllRows();
    int same = SameCommands();
    if (same && rest.atRest) return 0;
    KnowPlainBands(1);
    // Rows are told apart when the last frame left its showing pixels and its
    // strings' rows here, and nothing but the strings has changed since.
    int kept = rest.showingKept;
    int tracking = kept && rest.hullsKept && rest.layoutSame && (uint32_t)canvas.viewHeight <= rest.rowCapacity;
    int32_t top = 0, bottom = canvas.viewMaxY;
    if (tracking) {
        int32_t first, last;
        RowsToDraw(&first, &last);
        if (rest.rowsKept) {
            top = first;
            bottom = last;
            SetRowClip(top, bottom, rest.drawRows);
        }
    }
    if (top <= bottom) {
        DarkenWhatShows();
        DrawMovedField();
        if (toyState.helpVisible) DrawHelpPanel();
    }
    ClearRowClip();
    rest.showingKept = KeepShowing();
    rest.atRest = same && kept && rest.showingKept && showingSame;
    if (!tracking && rest.keys && (uint32_t)waveField.rows < rest.colorCapacity) MarkStringRows(0);
    changedViewRows = tracking && rest.showingKept ? rest.changedRows : nullptr;
    // The next frame may draw in part only after a frame that told its rows apart.
    rest.rowsKept = changedViewRows != nullptr;
    KnowPlainBands(0);
    return 1;
}
