// Coverage writers: how a colour combines into the canvas at a coverage 0..255
// in each blend mode, for one pixel, for a run of pixels in a row at one
// coverage, and for a span of pixels each at its own coverage. Only
// alpha, add, subtract, multiply and screen have a rule of their own; every
// other mode draws as a coverage-weighted copy. A pixel is widened to four
// 16-bit lanes so that all its products are exact; the run writers fold the
// coverage into the colour once and hand the run to a full-strength kernel.
#include "canvas/coverage.h"
#include <emmintrin.h>
#include "canvas/blend_routines.h"
#include "canvas/lane_rules.h"
#include "canvas/pixel_rules.h"
#include "canvas/span_rules.h"

void PixelWriterCopy(Argb* pixel, Argb colour, uint32_t coverage) { PixelRuleCopy(pixel, colour, coverage); }
void PixelWriterAlpha(Argb* pixel, Argb colour, uint32_t coverage) { PixelRuleAlpha(pixel, colour, coverage); }
void PixelWriterAlpha255(Argb* pixel, Argb colour, uint32_t coverage) { PixelRuleAlpha255(pixel, colour, coverage); }
void PixelWriterAdd(Argb* pixel, Argb colour, uint32_t coverage) { PixelRuleAdd(pixel, colour, coverage); }
void PixelWriterSub(Argb* pixel, Argb colour, uint32_t coverage) { PixelRuleSub(pixel, colour, coverage); }
void PixelWriterMul(Argb* pixel, Argb colour, uint32_t coverage) { PixelRuleMul(pixel, colour, coverage); }
void PixelWriterScreen(Argb* pixel, Argb colour, uint32_t coverage) { PixelRuleScreen(pixel, colour, coverage); }

void SpanWriterCopy(Argb* first, Argb colour, int32_t count, const uint8_t* coverage) {
    SpanRun<SpanCopy>(first, colour, count, coverage, _mm_setzero_si128());
}

void SpanWriterAlpha(Argb* first, Argb colour, int32_t count, const uint8_t* coverage) {
    SpanRun<SpanAlpha>(first, colour, count, coverage, _mm_set1_epi16((short)(colour >> 24)));
}

void SpanWriterAdd(Argb* first, Argb colour, int32_t count, const uint8_t* coverage) {
    SpanRun<SpanAdd>(first, colour, count, coverage, _mm_setzero_si128());
}

void SpanWriterSub(Argb* first, Argb colour, int32_t count, const uint8_t* coverage) {
    SpanRun<SpanSub>(first, colour, count, coverage, _mm_setzero_si128());
}

void SpanWriterMul(Argb* first, Argb colour, int32_t count, const uint8_t* coverage) {
    const __m128i white = _mm_unpacklo_epi8(_mm_set1_epi32(0x00FFFFFF), _mm_setzero_si128());
    SpanRun<SpanMul>(first, colour, count, coverage, white);
}

void SpanWriterScreen(Argb* first, Argb colour, int32_t count, const uint8_t* coverage) {
    SpanRun<SpanScreen>(first, colour, count, coverage, _mm_setzero_si128());
}

// At full coverage the copy run stores the colour exactly; below it, the alpha
// kernel with the coverage as the colour's alpha gives the weighted copy.
void RunWriterCopy(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    if (coverage == 255)
        RunKernelCopy(first, colour, count);
    else
        RunKernelAlpha(first, WithAlpha(colour, coverage), count);
}

void RunWriterAlpha(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    uint32_t a = (colour >> 24) * coverage / 255;
    if (a == 255)
        RunKernelCopy(first, colour, count);
    else
        RunKernelAlpha(first, WithAlpha(colour, a), count);
}

void RunWriterAdd(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelAdd(first, ScaledColour(colour, coverage), count);
}

void RunWriterSub(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelSub(first, ScaledColour(colour, coverage), count);
}

void RunWriterMul(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelMul(first, PackPixel(MulLanes(colour, coverage)), count);
}

void RunWriterScreen(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelScreen(first, ScaledColour(colour, coverage), count);
}

CoverageWriters coverageWriters;

void SelectCoverageWriters(CoverageWriters& writers, int mode) {
    if (mode == writers.selectedMode) return;
    const BlendRoutines& w = BlendRoutinesFor(mode);
    writers.pixelWriter = w.pixel;
    writers.runWriter = w.run;
    writers.spanWriter = w.span;
    writers.selectedMode = mode;
}

void SelectCoverageWriters(int mode) { SelectCoverageWriters(coverageWriters, mode); }

void ResetCoverageWriters() { coverageWriters = CoverageWriters{}; }
