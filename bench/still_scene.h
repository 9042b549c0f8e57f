// The anchors' still scene of the frame benchmarks (bench_frame,
// bench_blend2d): a still field of sines, drawn as the rules draw it with no
// part left out, and without the field's motion, so that only the drawing is
// timed. still_scene prints the same scene for the other libraries. A header,
// as every .cpp of bench/ is a program of its own.
#pragma once
#include <math.h>
#include "bench/moving_scene.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "vector/path.h"

inline void SetUpStillScene(int width, int height) {
    SetUpToy(width, height);
    WaveField& f = waveField;
    for (int r = 0; r < f.rows; r++)
        for (int c = 0; c < f.columns; c++)
            f.heights[r * f.columns + c] = 3.4f * sinf(c * 0.21f + r * 0.5f) + 1.3f * sinf(c * 0.77f + r);
}

static const Argb GREY = 0xFF787878u;

// The multiply pass first where asked; the dots where asked.
inline void UndarelStillScene(int multiply, int dots) {
    const WaveField& f = waveField;
    if (multiply) FillRectangle({0, 0, canvas.width - 1, canvas.height - 1}, GREY, BLEND_MUL);
    FillRectangle({0, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    for (int r = 0; r < f.rows; r++) {
        const float* h = f.heights + r * f.columns;
        float restY = (float)(f.topRowY + ROW_SPACING * r);
        for (int c = 0; c < f.columns; c++) {
            float d = HEIGHT_SCALE * h[c];
            if (d < ROW_SPACING - BAND_DEPTH) d = ROW_SPACING - BAND_DEPTH;
            if (c == 0)
                PathMoveTo(0.0f, restY - d);
            else
                PathLineTo((float)(COLUMN_SPACING * c), restY - d);
        }
        PathLineTo((float)(COLUMN_SPACING * (f.columns - 1)), restY + BAND_DEPTH);
        PathLineTo(0.0f, restY + BAND_DEPTH);
        PathFill(f.rowColors[r + 1], BLEND_COPY);
        if (!dots) continue;
        for (int c = 0; c < f.columns; c++) {
            float d = HEIGHT_SCALE * h[c];
            DrawDisc(COLUMN_SPACING * c, (int)(restY - d), fabsf(d * 0.01f) + 0.5f, 0xFFFFFFFFu, BLEND_COPY);
        }
    }
}
