// Fill kernels: one colour combined into width × height pixels, and column
// kernels: the same into a one-pixel-wide column. A row goes in groups of four
// pixels (16 bytes, one SSE2 register), four groups to a step while they last
// with the same place of the next row prefetched, then group by group, then
// one group of two (8 bytes in the low half), then the last odd pixel alone in
// the low lane. The multiplying modes work in 16-bit lanes, two pixels to a
// register half, so one group of four is two of their groups of two. Loads
// and stores are unaligned: a fill may start at any pixel.
#include <xmmintrin.h>
#include "canvas/blend_rules.h"
#include "canvas/rect_kernels.h"

// The colour is the same for every pixel of a call, so each mode prepares
// what depends on it alone once; Group then combines it into 16 bytes.
template <BlendGroup BLEND>
struct Fixed {
    __m128i s;
    explicit Fixed(Argb c) : s(_mm_set1_epi32((int)c)) {}
    __m128i Group(__m128i d) const { return BLEND(d, s); }
};

// BlendAlpha through the prepared form of the weighting rule.
struct FixedAlpha {
    __m128i inverse, weighted;
    explicit FixedAlpha(Argb c) {
        __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32((int)c), _mm_setzero_si128());
        __m128i a = _mm_set1_epi16((short)(c >> 24));
        inverse = _mm_sub_epi16(_mm_set1_epi16(256), a);
        weighted = _mm_mullo_epi16(s, a);
    }
    __m128i Lanes(__m128i d) const { return WeighLanesPrepared(d, inverse, weighted); }
    __m128i Group(__m128i d) const {
        __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(Lanes(_mm_unpacklo_epi8(d, zero)), Lanes(_mm_unpackhi_epi8(d, zero)));
    }
};

// BlendMul with the colour's bytes already in 16-bit lanes.
struct FixedMul {
    __m128i s;
    explicit FixedMul(Argb c) : s(_mm_unpacklo_epi8(_mm_set1_epi32((int)c), _mm_setzero_si128())) {}
    __m128i Group(__m128i d) const {
        __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(MultiplyLanes(_mm_unpacklo_epi8(d, zero), s),
                                MultiplyLanes(_mm_unpackhi_epi8(d, zero), s));
    }
};

// BlendScreen with the inverted colour ready.
struct FixedScreen {
    FixedMul inverted;
    explicit FixedScreen(Argb c) : inverted(~c) {}
    __m128i Group(__m128i d) const {
        __m128i ones = _mm_set1_epi32(-1);
        return _mm_xor_si128(inverted.Group(_mm_xor_si128(d, ones)), ones);
    }
};

template <class MODE>
static inline void FillOnePixel(const MODE& mode, uint8_t* p) {
    StorePixel(p, (Argb)_mm_cvtsi128_si32(mode.Group(_mm_cvtsi32_si128((int)LoadPixel(p)))));
}

template <class MODE>
static void FillRows(uint8_t* row, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    const MODE mode(color);
    for (int32_t y = 0; y < height; y++) {
        if (y) row += rowStep;
        uint8_t* p = row;
        int32_t n = width;
        for (; n >= 16; n -= 16, p += 64) {
            // After the last row this address lies outside the canvas: an
            // integer sum, and a prefetch never faults.
            _mm_prefetch((const char*)((uintptr_t)p + (uintptr_t)(intptr_t)rowStep), _MM_HINT_T0);
            for (int k = 0; k < 64; k += 16)
                _mm_storeu_si128((__m128i*)(p + k), mode.Group(_mm_loadu_si128((__m128i*)(p + k))));
        }
        for (; n >= 4; n -= 4, p += 16) _mm_storeu_si128((__m128i*)p, mode.Group(_mm_loadu_si128((__m128i*)p)));
        if (n >= 2) {
            _mm_storel_epi64((__m128i*)p, mode.Group(_mm_loadl_epi64((__m128i*)p)));
            p += 8;
            n -= 2;
        }
        if (n > 0) FillOnePixel(mode, p);
    }
}

template <class MODE>
static void ColumnRows(uint8_t* p, Argb color, int32_t height, int32_t rowStep) {
    const MODE mode(color);
    for (int32_t y = 0; y < height; y++) {
        if (y) p += rowStep;
        FillOnePixel(mode, p);
    }
}

void FillKernelCopy(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<Fixed<BlendCopy>>(first, color, width, height, rowStep);
}
void FillKernelAlpha(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FixedAlpha>(first, color, width, height, rowStep);
}
void FillKernelAdd(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<Fixed<BlendAdd>>(first, color, width, height, rowStep);
}
void FillKernelSub(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<Fixed<BlendSub>>(first, color, width, height, rowStep);
}
void FillKernelMul(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FixedMul>(first, color, width, height, rowStep);
}
void FillKernelAvg(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<Fixed<BlendAvg>>(first, color, width, height, rowStep);
}
void FillKernelAvgSrc(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<Fixed<BlendAvgSrc>>(first, color, width, height, rowStep);
}
void FillKernelAvgDst(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<Fixed<BlendAvgDst>>(first, color, width, height, rowStep);
}
void FillKernelMax(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<Fixed<BlendMax>>(first, color, width, height, rowStep);
}
void FillKernelScreen(uint8_t* first, Argb color, int32_t width, int32_t height, int32_t rowStep) {
    FillRows<FixedScreen>(first, color, width, height, rowStep);
}

void ColumnKernelCopy(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<Fixed<BlendCopy>>(first, color, height, rowStep);
}
void ColumnKernelAlpha(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<FixedAlpha>(first, color, height, rowStep);
}
void ColumnKernelAdd(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<Fixed<BlendAdd>>(first, color, height, rowStep);
}
void ColumnKernelSub(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<Fixed<BlendSub>>(first, color, height, rowStep);
}
void ColumnKernelMul(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<FixedMul>(first, color, height, rowStep);
}
void ColumnKernelAvg(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<Fixed<BlendAvg>>(first, color, height, rowStep);
}
void ColumnKernelAvgSrc(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<Fixed<BlendAvgSrc>>(first, color, height, rowStep);
}
void ColumnKernelAvgDst(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<Fixed<BlendAvgDst>>(first, color, height, rowStep);
}
void ColumnKernelMax(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<Fixed<BlendMax>>(first, color, height, rowStep);
}
void ColumnKernelScreen(uint8_t* first, Argb color, int32_t height, int32_t rowStep) {
    ColumnRows<FixedScreen>(first, color, height, rowStep);
}
