// The span writers' rules, here for the writers of canvas/coverage.cpp and
// for the sweep of the polygon fill, which draws copy spans inline (one call
// through a pointer per span cost more than most spans' pixels).
#pragma once
#include <emmintrin.h>
#include <stdint.h>
#include "canvas/color.h"
#include "canvas/lane_rules.h"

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
