// Column kernels: one colour into a one-pixel-wide column, one pixel per row
// by the scalar rule of its mode.
#include "canvas/blend_rules.h"
#include "canvas/rect_kernels.h"

// Blends a colour down a column in place, each result computed from the pixel already there. Every
// kernel but the copy passes its arguments unchanged to this one loop with its rule as a template
// argument, so the mode is never tested per pixel. Nothing is clipped here: the caller must keep
// all the rows inside the buffer.
template <ByteRule RULE>
static void ColumnRows(uint8_t* p, Argb color, int32_t height, int32_t rowStep) {
    for (int32_t y = 0; y < height; y++) {
        // Stepping before every row but the first leaves the pointer on the last pixel: height 3
        // adds rowStep, a signed byte count, twice.
        if (y) p += rowStep;
        StorePixel(p, BlendPixel<RULE>(LoadPixel(p), color));
    }
}

// Needs no blend rule, so the old pixel is never read and the colour is stored whole, alpha byte
// included. A height of zero or less writes nothing.
void ColumnKernelCopy(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    for (int32_t y = 0; y < height; y++) {
        if (y) first += rowStep;
        StorePixel(first, color);
    }
}
void ColumnKernelAlpha(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleAlpha>(first, color, height, rowStep);
}
void ColumnKernelAdd(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleAdd>(first, color, height, rowStep);
}
void ColumnKernelSub(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleSub>(first, color, height, rowStep);
}
void ColumnKernelMul(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleMul>(first, color, height, rowStep);
}
void ColumnKernelAvg(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleAvg>(first, color, height, rowStep);
}
void ColumnKernelAvgSrc(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleAvgSrc>(first, color, height, rowStep);
}
void ColumnKernelAvgDst(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleAvgDst>(first, color, height, rowStep);
}
void ColumnKernelMax(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleMax>(first, color, height, rowStep);
}
void ColumnKernelScreen(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<RuleScreen>(first, color, height, rowStep);
}
