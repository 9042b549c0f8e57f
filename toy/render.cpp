// Drawing the strings: the top band, then per string from top to bottom its
// masses moved, the band from its wave down to BAND_DEPTH below its rest line
// filled anti-aliased, and its dots. Each band covers the lower part of the
// one before, so a stripe shows from its wave down to the next string's wave.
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

static void DrawString(int r) {
    const WaveField& f = waveField;
    const float* heights = f.heights + (int64_t)r * f.columns;
    int restY = f.topRowY + ROW_SPACING * r;
    float rest = (float)restY;
    for (int c = 0; c < f.columns; c++) {
        float d = HEIGHT_SCALE * heights[c];
        if (d < LOWEST_DISPLACEMENT) d = LOWEST_DISPLACEMENT;
        float x = (float)(COLUMN_SPACING * c);
        if (c == 0)
            PathMoveTo(x, rest - d);
        else
            PathLineTo(x, rest - d);
    }
    float bottom = (float)(restY + BAND_DEPTH);
    PathLineTo((float)(COLUMN_SPACING * (f.columns - 1)), bottom);
    PathLineTo(0.0f, bottom);
    PathFill(f.rowColors[r + 1], BLEND_COPY);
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

void DrawWaveField() {
    const WaveField& f = waveField;
    if (!f.rowColors) return;
    FillRectangle({0, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    for (int r = 0; r < f.rows; r++) {
        IntegrateRow(r);
        DrawString(r);
    }
}
