// Drawing the strings: the top band, then per string from top to bottom its
// masses moved, the band from its wave down to BAND_DEPTH below its rest line
// filled anti-aliased, and its dots. Each band covers the lower part of the
// one before, so a stripe shows from its wave down to the next string's wave;
// the part of a band that the next one overwrites exactly is not drawn.
#include "toy/toy.h"
#include <math.h>
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "toy/field.h"
#include "vector/path.h"

// A string's outline lies at most this far below its rest line, so that it
// starts no lower than the bottom of the band above it.
static const float LOWEST_DISPLACEMENT = (float)(ROW_SPACING - BAND_DEPTH);

// Beyond this the path builder clips in double precision; the hidden-row cut
// below is only made where every outline point is converted plainly.
static const float PLAIN_LIMIT = 15000.0f;

static float StringY(const float* heights, int c, float rest) {
    float d = HEIGHT_SCALE * heights[c];
    if (d < LOWEST_DISPLACEMENT) d = LOWEST_DISPLACEMENT;
    return rest - d;
}

// The first row from which the next band overwrites this band's inner columns
// with its exact colour, or a row past this band's bottom when there is none.
// Below the lowest row the next wave touches, the next band's rows are one
// pixel at each side (half covered) and between them a run at full coverage,
// which the copy writer stores without reading the pixels. Only the two side
// columns show what lies beneath, so they alone keep this band's full depth.
// The cut is made only where the outline points convert plainly, both bands
// hold far fewer cells than the rasterizer keeps, and this band's wave stays
// above the cut in its first and last segments, so that the side columns see
// the same outline as without it.
static int HiddenFromRow(int r) {
    const WaveField& f = waveField;
    int noCut = f.topRowY + ROW_SPACING * r + BAND_DEPTH + 1;
    // The inner run must stay two pixels or more after the viewport's cut.
    if (r + 1 >= f.rows || f.columns < 5 || COLUMN_SPACING * (f.columns - 1) > (int)PLAIN_LIMIT ||
        canvas.viewMaxX < 2)
        return noCut;
    const float* next = f.heights + (int64_t)(r + 1) * f.columns;
    float nextRest = (float)(f.topRowY + ROW_SPACING * (r + 1));
    float lowest = -PLAIN_LIMIT;
    // The next band's cells, at most a few per pixel its outline crosses, must
    // stay far below the rasterizer's limit, or some would be dropped.
    float climb = 0.0f, previous = StringY(next, 0, nextRest);
    for (int c = 0; c < f.columns; c++) {
        float y = StringY(next, c, nextRest);
        if (!(y >= -PLAIN_LIMIT && y <= PLAIN_LIMIT)) return noCut;
        if (y > lowest) lowest = y;
        climb += fabsf(y - previous);
        previous = y;
    }
    if (climb > 1.0e6f) return noCut;
    // Row of a point is floor(y + 0.5); one more row of margin for rounding.
    int cut = (int)floorf(lowest + 0.5f) + 2;
    if (cut >= noCut - 1) return noCut;
    const float* own = f.heights + (int64_t)r * f.columns;
    float rest = (float)(f.topRowY + ROW_SPACING * r);
    climb = 0.0f;
    previous = StringY(own, 0, rest);
    for (int c = 0; c < f.columns; c++) {
        float y = StringY(own, c, rest);
        if (!(y >= -PLAIN_LIMIT && y <= PLAIN_LIMIT)) return noCut;
        int side = c <= 1 || c >= f.columns - 2;
        if (side && (int)floorf(y + 0.5f) + 2 > cut) return noCut;
        climb += fabsf(y - previous);
        previous = y;
    }
    return climb > 1.0e6f ? noCut : cut;
}

// hiddenFrom: the band's inner columns are drawn only above this row (see
// HiddenFromRow); its two side columns go down to the bottom regardless.
static void DrawString(int r, int hiddenFrom) {
    const WaveField& f = waveField;
    const float* heights = f.heights + (int64_t)r * f.columns;
    int restY = f.topRowY + ROW_SPACING * r;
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
    if (hiddenFrom > restY + BAND_DEPTH) {
        PathLineTo(right, bottom);
        PathLineTo(0.0f, bottom);
        PathFill(f.rowColors[r + 1], BLEND_COPY);
    } else {
        // Cut along the top of row hiddenFrom, then the side columns' halves
        // that the band covers, from that row to the bottom.
        float cut = (float)hiddenFrom - 0.5f;
        PathLineTo(right, cut);
        PathLineTo(0.0f, cut);
        PathFill(f.rowColors[r + 1], BLEND_COPY);
        PathMoveTo(0.0f, cut);
        PathLineTo(0.5f, cut);
        PathLineTo(0.5f, bottom);
        PathLineTo(0.0f, bottom);
        PathMoveTo(right - 0.5f, cut);
        PathLineTo(right, cut);
        PathLineTo(right, bottom);
        PathLineTo(right - 0.5f, bottom);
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

// Each string's masses move before the string above it is drawn, since the
// cut of that string's band depends on them; a row's integration reads and
// writes that row alone, so the field ends the frame the same.
void DrawWaveField() {
    const WaveField& f = waveField;
    if (!f.rowColors) return;
    FillRectangle({0, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    if (f.rows > 0) IntegrateRow(0);
    for (int r = 0; r < f.rows; r++) {
        if (r + 1 < f.rows) IntegrateRow(r + 1);
        DrawString(r, HiddenFromRow(r));
    }
}
