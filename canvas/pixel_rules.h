// The pixel writers' rules, one pixel widened to four 16-bit lanes so that
// all its products are exact: here for the writers of canvas/coverage.cpp and
// for the disc routines, which draw their edge pixels with them inline.
#pragma once
#include <emmintrin.h>
#include <stdint.h>
#include "canvas/color.h"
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

static inline void PixelRuleCopy(Argb* pixel, Argb colour, uint32_t coverage) {
    *pixel = PackPixel(WeightLanes(PixelLanes(*pixel), PixelLanes(colour), coverage));
}

static inline void PixelRuleAlpha(Argb* pixel, Argb colour, uint32_t coverage) {
    uint32_t a = (colour >> 24) * coverage >> 8;
    *pixel = PackPixel(WeightLanes(PixelLanes(*pixel), PixelLanes(colour), a));
}

static inline void PixelRuleAlpha255(Argb* pixel, Argb colour, uint32_t coverage) {
    uint32_t a = (colour >> 24) * coverage / 255;
    *pixel = PackPixel(WeightLanes(PixelLanes(*pixel), PixelLanes(colour), a));
}

static inline void PixelRuleAdd(Argb* pixel, Argb colour, uint32_t coverage) {
    __m128i s = _mm_cvtsi32_si128((int)ScaledColour(colour, coverage));
    *pixel = (Argb)_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128((int)*pixel), s));
}

static inline void PixelRuleSub(Argb* pixel, Argb colour, uint32_t coverage) {
    __m128i s = _mm_cvtsi32_si128((int)ScaledColour(colour, coverage));
    *pixel = (Argb)_mm_cvtsi128_si32(_mm_subs_epu8(_mm_cvtsi32_si128((int)*pixel), s));
}

static inline void PixelRuleMul(Argb* pixel, Argb colour, uint32_t coverage) {
    *pixel = PackPixel(MultiplyLanes(PixelLanes(*pixel), MulLanes(colour, coverage)));
}

// The screen rule with the scaled colour.
static inline void PixelRuleScreen(Argb* pixel, Argb colour, uint32_t coverage) {
    __m128i k = _mm_xor_si128(ScaledLanes(colour, coverage), _mm_set1_epi16(255));
    *pixel = PackPixel(ScreenLanes(PixelLanes(*pixel), k));
}
