// Fill kernels: one colour combined into width × height pixels. Each row goes
// four pixels (16 bytes) per SSE2 step, then one step of two pixels (8 bytes in
// the low half of the register), then the last odd pixel by the scalar rule.
// The multiplying modes widen bytes to 16-bit lanes, two pixels per half
// register, so a step of four is two of their groups of two. Loads and stores
// are unaligned: a fill may start at any pixel.
#include <emmintrin.h>
#include <xmmintrin.h>
#include "canvas/blend_rules.h"
#include "canvas/rect_kernels.h"

// Each mode prepares its colour once per call; Group combines it into up to
// sixteen destination bytes.
struct FillCopy {
    __m128i s;
    explicit FillCopy(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i) const { return s; }
};

// d·(256 − a) + s·a, which is 256·d + (s − d)·a without a negative term; every
// term and the sum stay within 0..65280, so 16-bit lanes hold them exactly.
struct FillAlpha {
    __m128i inverse, weighted;
    explicit FillAlpha(Argb c) {
        int a = (int)(c >> 24);
        __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)c), _mm_setzero_si128());
        s = _mm_unpacklo_epi64(s, s);
        inverse = _mm_set1_epi16((short)(256 - a));
        weighted = _mm_mullo_epi16(s, _mm_set1_epi16((short)a));
    }
    __m128i Half(__m128i d) const {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, inverse), weighted), 8);
    }
    __m128i Group(__m128i d) const {
        __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(Half(_mm_unpacklo_epi8(d, zero)), Half(_mm_unpackhi_epi8(d, zero)));
    }
};

struct FillAdd {
    __m128i s;
    explicit FillAdd(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i d) const { return _mm_adds_epu8(d, s); }
};

struct FillSub {
    __m128i s;
    explicit FillSub(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i d) const { return _mm_subs_epu8(d, s); }
};

struct FillMul {
    __m128i s;  // the colour's bytes in 16-bit lanes, two pixels
    explicit FillMul(Argb c) {
        s = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)c), _mm_setzero_si128());
        s = _mm_unpacklo_epi64(s, s);
    }
    __m128i Half(__m128i d) const { return _mm_srli_epi16(_mm_mullo_epi16(d, s), 8); }
    __m128i Group(__m128i d) const {
        __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(Half(_mm_unpacklo_epi8(d, zero)), Half(_mm_unpackhi_epi8(d, zero)));
    }
};

struct FillAvg {
    __m128i s;
    explicit FillAvg(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i d) const { return _mm_avg_epu8(d, s); }
};

struct FillAvgSrc {
    __m128i s;
    explicit FillAvgSrc(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i d) const { return _mm_avg_epu8(_mm_avg_epu8(d, s), s); }
};

struct FillAvgDst {
    __m128i s;
    explicit FillAvgDst(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i d) const { return _mm_avg_epu8(_mm_avg_epu8(s, d), d); }
};

struct FillMax {
    __m128i s;
    explicit FillMax(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i d) const { return _mm_max_epu8(d, s); }
};

// 255 − (255 − d)·(255 − s) / 256: the multiply of the inverted bytes, inverted.
struct FillScreen {
    __m128i s;  // the inverted colour in 16-bit lanes, two pixels
    explicit FillScreen(Argb c) {
        s = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)~c), _mm_setzero_si128());
        s = _mm_unpacklo_epi64(s, s);
    }
    __m128i Half(__m128i d) const { return _mm_srli_epi16(_mm_mullo_epi16(d, s), 8); }
    __m128i Group(__m128i d) const {
        __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
        d = _mm_xor_si128(d, ones);
        d = _mm_packus_epi16(Half(_mm_unpacklo_epi8(d, zero)), Half(_mm_unpackhi_epi8(d, zero)));
        return _mm_xor_si128(d, ones);
    }
};

template <class MODE, ByteRule RULE>
static void FillRows(uint8_t* row, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    const MODE mode(color);
    for (int32_t y = 0; y < height; y++) {
        if (y) row += rowStep;
        uint8_t* p = row;
        int32_t n = width;
        for (; n >= 16; n -= 16, p += 64) {
            _mm_prefetch((const char*)((intptr_t)p + rowStep), _MM_HINT_T0);
            for (int k = 0; k < 64; k += 16)
                _mm_storeu_si128((__m128i*)(p + k), mode.Group(_mm_loadu_si128((__m128i*)(p + k))));
        }
        for (; n >= 4; n -= 4, p += 16) _mm_storeu_si128((__m128i*)p, mode.Group(_mm_loadu_si128((__m128i*)p)));
        if (n >= 2) {
            _mm_storel_epi64((__m128i*)p, mode.Group(_mm_loadl_epi64((__m128i*)p)));
            p += 8;
            n -= 2;
        }
        if (n > 0) StorePixel(p, BlendPixel<RULE>(LoadPixel(p), color));
    }
}

void FillKernelCopy(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillCopy, RuleCopy>(first, color, width, height, rowStep);
}
void FillKernelAlpha(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillAlpha, RuleAlpha>(first, color, width, height, rowStep);
}
void FillKernelAdd(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillAdd, RuleAdd>(first, color, width, height, rowStep);
}
void FillKernelSub(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillSub, RuleSub>(first, color, width, height, rowStep);
}
void FillKernelMul(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillMul, RuleMul>(first, color, width, height, rowStep);
}
void FillKernelAvg(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillAvg, RuleAvg>(first, color, width, height, rowStep);
}
void FillKernelAvgSrc(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillAvgSrc, RuleAvgSrc>(first, color, width, height, rowStep);
}
void FillKernelAvgDst(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillAvgDst, RuleAvgDst>(first, color, width, height, rowStep);
}
void FillKernelMax(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillMax, RuleMax>(first, color, width, height, rowStep);
}
void FillKernelScreen(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FillScreen, RuleScreen>(first, color, width, height, rowStep);
}
