// Blit kernels: a pixel array combined into width × height canvas pixels, each
// pixel with its source counterpart. Same row outline as the fill kernels:
// four pixels per SSE2 step, one step of two, then the odd pixel by the scalar
// rule; unaligned loads and stores on both sides.
#include <emmintrin.h>
#include <xmmintrin.h>
#include "canvas/blend_rules.h"
#include "canvas/rect_kernels.h"

struct BlitCopy {
    static __m128i Group(__m128i, __m128i s) { return s; }
};

// 256·d + (s − d)·a per 16-bit lane, a spread over its pixel's four lanes. The
// lanes wrap, but the true value lies in 0..65280, so the logical shift is exact.
struct BlitAlpha {
    static __m128i Half(__m128i d, __m128i s) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        __m128i t = _mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(s, d), a));
        return _mm_srli_epi16(t, 8);
    }
    static __m128i Group(__m128i d, __m128i s) {
        __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(Half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)),
                                Half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)));
    }
};

struct BlitAdd {
    static __m128i Group(__m128i d, __m128i s) { return _mm_adds_epu8(d, s); }
};

struct BlitSub {
    static __m128i Group(__m128i d, __m128i s) { return _mm_subs_epu8(d, s); }
};

struct BlitMul {
    static __m128i Half(__m128i d, __m128i s) { return _mm_srli_epi16(_mm_mullo_epi16(d, s), 8); }
    static __m128i Group(__m128i d, __m128i s) {
        __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(Half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)),
                                Half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)));
    }
};

struct BlitAvg {
    static __m128i Group(__m128i d, __m128i s) { return _mm_avg_epu8(d, s); }
};

struct BlitAvgSrc {
    static __m128i Group(__m128i d, __m128i s) { return _mm_avg_epu8(_mm_avg_epu8(d, s), s); }
};

struct BlitAvgDst {
    static __m128i Group(__m128i d, __m128i s) { return _mm_avg_epu8(_mm_avg_epu8(s, d), d); }
};

struct BlitMax {
    static __m128i Group(__m128i d, __m128i s) { return _mm_max_epu8(d, s); }
};

template <class MODE, ByteRule RULE>
static void BlitRows(uint8_t* row, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                     int32_t rowStep) {
    const uint8_t* srcRow = (const uint8_t*)src;
    for (int32_t y = 0; y < height; y++) {
        if (y) {
            row += rowStep;
            srcRow += (intptr_t)srcPitch * 4;
        }
        uint8_t* p = row;
        const uint8_t* q = srcRow;
        int32_t n = width;
        for (; n >= 16; n -= 16, p += 64, q += 64) {
            _mm_prefetch((const char*)((intptr_t)p + rowStep), _MM_HINT_T0);
            _mm_prefetch((const char*)((intptr_t)q + (intptr_t)srcPitch * 4), _MM_HINT_T0);
            for (int k = 0; k < 64; k += 16)
                _mm_storeu_si128((__m128i*)(p + k), MODE::Group(_mm_loadu_si128((__m128i*)(p + k)),
                                                                _mm_loadu_si128((const __m128i*)(q + k))));
        }
        for (; n >= 4; n -= 4, p += 16, q += 16)
            _mm_storeu_si128((__m128i*)p,
                             MODE::Group(_mm_loadu_si128((__m128i*)p), _mm_loadu_si128((const __m128i*)q)));
        if (n >= 2) {
            _mm_storel_epi64((__m128i*)p,
                             MODE::Group(_mm_loadl_epi64((__m128i*)p), _mm_loadl_epi64((const __m128i*)q)));
            p += 8;
            q += 8;
            n -= 2;
        }
        if (n > 0) StorePixel(p, BlendPixel<RULE>(LoadPixel(p), LoadPixel(q)));
    }
}

void BlitKernelCopy(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlitCopy, RuleCopy>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAlpha(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlitAlpha, RuleAlpha>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAdd(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlitAdd, RuleAdd>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelSub(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlitSub, RuleSub>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelMul(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlitMul, RuleMul>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAvg(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlitAvg, RuleAvg>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAvgSrc(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                      int32_t rowStep) {
    BlitRows<BlitAvgSrc, RuleAvgSrc>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAvgDst(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                      int32_t rowStep) {
    BlitRows<BlitAvgDst, RuleAvgDst>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelMax(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlitMax, RuleMax>(first, src, srcPitch, width, height, rowStep);
}
