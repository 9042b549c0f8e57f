// The blend modes, each stated once: its per-byte rule, with d the destination
// byte, s the source byte of the same channel and a the source alpha (all
// four bytes of a pixel, alpha included, go through the same rule; divisions
// round down), and the SSE2 instructions that apply it to the 16 bytes of four
// pixels at once. The blit kernels combine pixels through these; the fill and
// column kernels through the same with their one colour prepared once per
// call. Groups of four, of two and a lone pixel in the low lane all go through
// the same instructions, so every row length gives the same bytes.
#pragma once
#include <emmintrin.h>
#include <stdint.h>
#include <string.h>
#include "canvas/color.h"
#include "canvas/lane_rules.h"

typedef __m128i (*BlendGroup)(__m128i d, __m128i s);

// BLEND_COPY: s.
static inline __m128i BlendCopy(__m128i, __m128i s) { return s; }

// BLEND_ALPHA: (256·d + (s − d)·a) / 256, the weighting rule with the source
// pixel's alpha.
static inline __m128i AlphaBlendLanes(__m128i d, __m128i s) { return WeighLanes(d, s, AlphaLanes(s)); }
static inline __m128i BlendAlpha(__m128i d, __m128i s) {
    __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(AlphaBlendLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)),
                            AlphaBlendLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)));
}

// BLEND_ADD: min(d + s, 255).
static inline __m128i BlendAdd(__m128i d, __m128i s) { return _mm_adds_epu8(d, s); }

// BLEND_SUB: max(d − s, 0), the source taken away from the canvas.
static inline __m128i BlendSub(__m128i d, __m128i s) { return _mm_subs_epu8(d, s); }

// BLEND_MUL: d·s / 256, the multiply rule.
static inline __m128i BlendMul(__m128i d, __m128i s) {
    __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(MultiplyLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)),
                            MultiplyLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)));
}

// BLEND_AVG: (d + s + 1) / 2.
static inline __m128i BlendAvg(__m128i d, __m128i s) { return _mm_avg_epu8(d, s); }

// BLEND_AVG_SRC: t = (d + s + 1) / 2, then (t + s + 1) / 2: about three quarters source.
static inline __m128i BlendAvgSrc(__m128i d, __m128i s) { return _mm_avg_epu8(_mm_avg_epu8(d, s), s); }

// BLEND_AVG_DST: t = (d + s + 1) / 2, then (t + d + 1) / 2: about one quarter source.
static inline __m128i BlendAvgDst(__m128i d, __m128i s) { return _mm_avg_epu8(_mm_avg_epu8(s, d), d); }

// BLEND_MAX: max(d, s).
static inline __m128i BlendMax(__m128i d, __m128i s) { return _mm_max_epu8(d, s); }

// BLEND_SCREEN: 255 − (255 − d)·(255 − s) / 256: the multiply of the inverted bytes, inverted.
static inline __m128i BlendScreen(__m128i d, __m128i s) {
    __m128i ones = _mm_set1_epi32(-1);
    return _mm_xor_si128(BlendMul(_mm_xor_si128(d, ones), _mm_xor_si128(s, ones)), ones);
}

static inline Argb LoadPixel(const uint8_t* p) {
    Argb v;
    memcpy(&v, p, 4);
    return v;
}

static inline void StorePixel(uint8_t* p, Argb v) { memcpy(p, &v, 4); }
