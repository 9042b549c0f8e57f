// The per-byte rules that need 16-bit products, on bytes widened to 16-bit
// lanes (eight lanes: two pixels per register), each written once here for
// every kernel and writer that applies it. All true values stay within
// 0..65280 before the shift, so wrapping lane arithmetic gives them exactly.
#pragma once
#include <emmintrin.h>
#include <stdint.h>
#include "canvas/color.h"

// One pixel's bytes in the four low lanes, and back (saturating).
static inline __m128i PixelLanes(Argb v) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)v), _mm_setzero_si128());
}
static inline Argb PackPixel(__m128i lanes) {
    return (Argb)_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
}

// The weighting rule (256·d + (s − d)·w) / 256, d moved toward s by w / 256:
// the alpha blend (w the source alpha) and every coverage-weighted copy.
static inline __m128i WeighLanes(__m128i d, __m128i s, __m128i w) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(s, d), w)), 8);
}
// The same value as (d·(256 − w) + s·w) / 256 with 256 − w and s·w prepared
// once for a whole fill: one product per lane.
static inline __m128i WeighLanesPrepared(__m128i d, __m128i inverseW, __m128i weightedS) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, inverseW), weightedS), 8);
}

// The multiply rule d·k / 256 (also a colour scaled by a coverage).
static inline __m128i MultiplyLanes(__m128i d, __m128i k) { return _mm_srli_epi16(_mm_mullo_epi16(d, k), 8); }

// The screen rule 255 − (255 − d)·k / 256, with k = 255 − s; 255 − x is x XOR
// 255 in a lane.
static inline __m128i ScreenLanes(__m128i d, __m128i k) {
    const __m128i ff = _mm_set1_epi16(255);
    return _mm_xor_si128(MultiplyLanes(_mm_xor_si128(d, ff), k), ff);
}

// Each pixel's alpha lane spread over its four lanes.
static inline __m128i AlphaLanes(__m128i s) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF); }
