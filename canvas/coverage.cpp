// Coverage writers: how a colour combines into the canvas at a coverage 0..255
// in each blend mode, for one pixel and for a run of pixels in a row. Only
// alpha, add, subtract, multiply and screen have a rule of their own; every
// other mode draws as a coverage-weighted copy. A pixel is widened to four
// 16-bit lanes so that all its products are exact; the run writers fold the
// coverage into the colour once and hand the run to a full-strength kernel.
#include "canvas/coverage.h"
#include <emmintrin.h>

static inline __m128i PixelLanes(Argb v) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)v), _mm_setzero_si128());
}

static inline Argb PackPixel(__m128i lanes) {
    return (Argb)_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
}

// (d(256 - w) + s·w)/256 per lane, computed as 256d + (s - d)w in wrapping
// 16-bit arithmetic: the true value lies in 0..65280.
static inline __m128i WeightLanes(__m128i d, __m128i s, uint32_t w) {
    __m128i t = _mm_mullo_epi16(_mm_sub_epi16(s, d), _mm_set1_epi16((short)w));
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), t), 8);
}

// Every byte of the colour times c / 256.
static inline __m128i ScaledLanes(Argb colour, uint32_t c) {
    return _mm_srli_epi16(_mm_mullo_epi16(PixelLanes(colour), _mm_set1_epi16((short)c)), 8);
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
    __m128i t = MulLanes(colour, coverage);
    *pixel = PackPixel(_mm_srli_epi16(_mm_mullo_epi16(PixelLanes(*pixel), t), 8));
}

// 255 - (255 - d)(255 - s')/256 with s' the scaled colour; 255 - x is x XOR 255.
void PixelWriterScreen(Argb* pixel, Argb colour, uint32_t coverage) {
    const __m128i ff = _mm_set1_epi16(255);
    __m128i k = _mm_xor_si128(ScaledLanes(colour, coverage), ff);
    __m128i d = _mm_xor_si128(PixelLanes(*pixel), ff);
    *pixel = PackPixel(_mm_xor_si128(_mm_srli_epi16(_mm_mullo_epi16(d, k), 8), ff));
}

// At full coverage the copy run stores the colour exactly; below it, the alpha
// kernel with the coverage as the colour's alpha gives the weighted copy.
void RunWriterCopy(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    if (coverage == 255)
        RunKernelCopy(first, colour, count);
    else
        RunKernelAlpha(first, WithAlpha(colour, coverage), count);
}

static void RunWriterAlpha(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    uint32_t a = (colour >> 24) * coverage / 255;
    if (a == 255)
        RunKernelCopy(first, colour, count);
    else
        RunKernelAlpha(first, WithAlpha(colour, a), count);
}

static void RunWriterAdd(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelAdd(first, ScaledColour(colour, coverage), count);
}

static void RunWriterSub(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelSub(first, ScaledColour(colour, coverage), count);
}

static void RunWriterMul(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelMul(first, PackPixel(MulLanes(colour, coverage)), count);
}

static void RunWriterScreen(Argb* first, Argb colour, int32_t count, uint32_t coverage) {
    RunKernelScreen(first, ScaledColour(colour, coverage), count);
}

struct WriterPair {
    CoveragePixelWriter pixel;
    CoverageRunWriter run;
};

// Indexed by mode 0..10; anything else takes entry 0, the copy writers.
static const WriterPair WRITERS[11] = {
    {PixelWriterCopy, RunWriterCopy},     // 0: out of range
    {PixelWriterCopy, RunWriterCopy},     // BLEND_COPY
    {PixelWriterAlpha, RunWriterAlpha},   // BLEND_ALPHA
    {PixelWriterAdd, RunWriterAdd},       // BLEND_ADD
    {PixelWriterSub, RunWriterSub},       // BLEND_SUB
    {PixelWriterMul, RunWriterMul},       // BLEND_MUL
    {PixelWriterCopy, RunWriterCopy},     // BLEND_AVG
    {PixelWriterCopy, RunWriterCopy},     // BLEND_AVG_SRC
    {PixelWriterCopy, RunWriterCopy},     // BLEND_AVG_DST
    {PixelWriterCopy, RunWriterCopy},     // BLEND_MAX
    {PixelWriterScreen, RunWriterScreen}, // BLEND_SCREEN
};

CoverageWriters coverageWriters;

void SelectCoverageWriters(int mode) {
    if (mode == coverageWriters.selectedMode) return;
    const WriterPair& w = WRITERS[(uint32_t)mode <= 10 ? mode : 0];
    coverageWriters.pixelWriter = w.pixel;
    coverageWriters.runWriter = w.run;
    coverageWriters.selectedMode = mode;
}

void ResetCoverageWriters() { coverageWriters = CoverageWriters{}; }
