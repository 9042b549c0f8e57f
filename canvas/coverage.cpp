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

// The weighting rule with one weight in every lane.
static inline __m128i WeightLanes(__m128i d, __m128i s, uint32_t w) {
    return WeighLanes(d, s, _mm_set1_epi16((short)w));
}

// Every byte of the colour times c / 256.
static inline __m128i ScaledLanes(Argb colour, uint32_t c) {
    return MultiplyLanes(PixelLanes(colour), _mm_set1_epi16((short)c));
}

static inline Argb ScaledColour(Argb colour, uint32_t c) { return PackPixel(ScaledLanes(colour, c)); }

// The multiply colour at coverage c: white with alpha 0 blended toward the
// colour by c, so that a partly covered pixel is darkened only partly.
static inline __m128i MulLanes(Argb colour, uint32_t c) {
    return WeightLanes(PixelLanes(0x00FFFFFFu), PixelLanes(colour), c);
}

static inline Argb WithAlpha(Argb colour, uint32_t a) { return (colour & 0x00FFFFFFu) | a << 24; }

void PixelWriterCopy(Argb* pixel, Argb colour, uint32_t coverage) {
    *pixel = PackPixel(WeightLanes(PixelLanes(*pixel), PixelLanes(colour), coverage));
}

void PixelWriterAlpha(Argb* pixel, Argb colour, uint32_t coverage) {
    uint32_t a = (colour >> 24) * coverage >> 8;
    *pixel = PackPixel(WeightLanes(PixelLanes(*pixel), PixelLanes(colour), a));
}

void PixelWriterAlpha255(Argb* pixel, Argb colour, uint32_t coverage) {
    uint32_t a = (colour >> 24) * coverage / 255;
    *pixel = PackPixel(WeightLanes(PixelLanes(*pixel), PixelLanes(colour), a));
}

void PixelWriterAdd(Argb* pixel, Argb colour, uint32_t coverage) {
    __m128i s = _mm_cvtsi32_si128((int)ScaledColour(colour, coverage));
    *pixel = (Argb)_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128((int)*pixel), s));
}

void PixelWriterSub(Argb* pixel, Argb colour, uint32_t coverage) {
    __m128i s = _mm_cvtsi32_si128((int)ScaledColour(colour, coverage));
    *pixel = (Argb)_mm_cvtsi128_si32(_mm_subs_epu8(_mm_cvtsi32_si128((int)*pixel), s));
}

void PixelWriterMul(Argb* pixel, Argb colour, uint32_t coverage) {
    *pixel = PackPixel(MultiplyLanes(PixelLanes(*pixel), MulLanes(colour, coverage)));
}

// The screen rule with the scaled colour.
void PixelWriterScreen(Argb* pixel, Argb colour, uint32_t coverage) {
    __m128i k = _mm_xor_si128(ScaledLanes(colour, coverage), _mm_set1_epi16(255));
    *pixel = PackPixel(ScreenLanes(PixelLanes(*pixel), k));
}

// The pixel writers' rules on two pixels at once (eight 16-bit lanes), each
// lane weighted by its own pixel's coverage w; k is the rule's prepared
// constant. The lane arithmetic is the pixel writers' own, so the results are
// theirs; packing saturates a sum or difference exactly as the byte-wise adds
// and subtracts do.
static inline __m128i SpanCopy(__m128i d, __m128i s, __m128i, __m128i w) { return WeighLanes(d, s, w); }
// k: the colour's alpha in every lane.
static inline __m128i SpanAlpha(__m128i d, __m128i s, __m128i k, __m128i w) {
    return WeighLanes(d, s, MultiplyLanes(k, w));
}
static inline __m128i SpanAdd(__m128i d, __m128i s, __m128i, __m128i w) {
    return _mm_add_epi16(d, MultiplyLanes(s, w));
}
static inline __m128i SpanSub(__m128i d, __m128i s, __m128i, __m128i w) {
    return _mm_sub_epi16(d, MultiplyLanes(s, w));
}
// k: the lanes of white with alpha 0.
static inline __m128i SpanMul(__m128i d, __m128i s, __m128i k, __m128i w) {
    return MultiplyLanes(d, WeighLanes(k, s, w));
}
static inline __m128i SpanScreen(__m128i d, __m128i s, __m128i, __m128i w) {
    return ScreenLanes(d, _mm_xor_si128(MultiplyLanes(s, w), _mm_set1_epi16(255)));
}

typedef __m128i (*SpanRule)(__m128i d, __m128i s, __m128i k, __m128i w);

// Coverage bytes widened to lanes: pixel 0's in lanes 0-3, pixel 1's in 4-7.
static inline __m128i SpanWeights(uint32_t c0, uint32_t c1) {
    return _mm_unpacklo_epi64(_mm_set1_epi16((short)c0), _mm_set1_epi16((short)c1));
}

// Four pixels per step, then two, then one.
template <SpanRule RULE>
static inline void SpanRun(Argb* p, Argb colour, int32_t count, const uint8_t* c, __m128i k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32((int)colour), zero);
    for (; count >= 4; count -= 4, p += 4, c += 4) {
        __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)((uint32_t)c[0] | (uint32_t)c[1] << 8 |
                                                               (uint32_t)c[2] << 16 | (uint32_t)c[3] << 24)), zero);
        w = _mm_unpacklo_epi16(w, w);
        __m128i v = _mm_loadu_si128((const __m128i*)p);
        __m128i lo = RULE(_mm_unpacklo_epi8(v, zero), s, k, _mm_unpacklo_epi32(w, w));
        __m128i hi = RULE(_mm_unpackhi_epi8(v, zero), s, k, _mm_unpackhi_epi32(w, w));
        _mm_storeu_si128((__m128i*)p, _mm_packus_epi16(lo, hi));
    }
    if (count >= 2) {
        __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)p), zero);
        _mm_storel_epi64((__m128i*)p, _mm_packus_epi16(RULE(d, s, k, SpanWeights(c[0], c[1])), zero));
        count -= 2;
        p += 2;
        c += 2;
    }
    if (count) *p = PackPixel(RULE(PixelLanes(*p), s, k, _mm_set1_epi16((short)c[0])));
}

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
