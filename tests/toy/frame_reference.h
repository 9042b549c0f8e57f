// The toy's picture drawn straight from its rules, for comparison with the
// frame's own drawing, which leaves out what it knows to be hidden: every
// band whole from its wave to its bottom, the top band whole, and the
// multiply pass over the whole canvas.
#pragma once
#include <math.h>
#include <string.h>
#include <vector>
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "tests/toy/toy_fixture.h"
#include "vector/path.h"

// Moves and draws the strings as DrawWaveField's rules give them.
inline void DrawEveryBandWhole() {
    WaveField& f = waveField;
    FillRectangle({0, 0, canvas.viewMaxX, BAND_DEPTH}, f.rowColors[0], BLEND_COPY);
    for (int r = 0; r < f.rows; r++) {
        IntegrateRow(r);
        const float* h = f.heights + r * f.columns;
        int restY = f.topRowY + ROW_SPACING * r;
        for (int c = 0; c < f.columns; c++) {
            float d = fmaxf(HEIGHT_SCALE * h[c], -178.0f);
            float x = (float)(COLUMN_SPACING * c), y = (float)restY - d;
            if (c == 0) PathMoveTo(x, y); else PathLineTo(x, y);
        }
        PathLineTo((float)(COLUMN_SPACING * (f.columns - 1)), (float)(restY + BAND_DEPTH));
        PathLineTo(0.0f, (float)(restY + BAND_DEPTH));
        PathFill(f.rowColors[r + 1], BLEND_COPY);
        if (!f.showDots) continue;
        for (int c = 0; c < f.columns; c++) {
            float d = HEIGHT_SCALE * h[c];
            DrawDisc(COLUMN_SPACING * c, (int)((float)restY - d), fabsf(d * 0.01f) + 0.5f, 0xFFFFFFFFu,
                     BLEND_COPY);
        }
    }
}

// A whole frame by the rules, after the controls: the multiply over the
// canvas, the brush, the field's step, the strings, the help.
inline void RulesFrame() {
    FillRectangle({0, 0, canvas.width - 1, canvas.height - 1}, 0xFF787878u, BLEND_MUL);
    if (toyState.brushActive) ApplyBrush(inputState.mouseX, inputState.mouseY, toyState.brushRadius);
    StepWaveField();
    if (waveField.rowColors) DrawEveryBandWhole();
    if (toyState.helpVisible) DrawHelpPanel();
}

// The viewport's pixels and the field's masses, to set a frame up again.
struct FrameState {
    std::vector<Argb> pixels;
    std::vector<float> heights, velocities;
};

inline FrameState SaveFrameState() {
    FrameState s;
    s.pixels.resize((size_t)canvas.width * canvas.height);
    for (int y = 0; y < canvas.height; y++)
        memcpy(&s.pixels[(size_t)y * canvas.width], &canvas.pixels[(size_t)(canvas.height - 1 - y) * canvas.width],
               (size_t)canvas.width * sizeof(Argb));
    size_t masses = (size_t)waveField.rows * waveField.columns;
    if (masses) {
        s.heights.assign(waveField.heights, waveField.heights + masses);
        s.velocities.assign(waveField.velocities, waveField.velocities + masses);
    }
    return s;
}

inline void RestoreFrameState(const FrameState& s) {
    for (int y = 0; y < canvas.height; y++)
        memcpy(&canvas.pixels[(size_t)(canvas.height - 1 - y) * canvas.width], &s.pixels[(size_t)y * canvas.width],
               (size_t)canvas.width * sizeof(Argb));
    if (!s.heights.empty()) {
        memcpy(waveField.heights, s.heights.data(), s.heights.size() * sizeof(float));
        memcpy(waveField.velocities, s.velocities.data(), s.velocities.size() * sizeof(float));
    }
}
