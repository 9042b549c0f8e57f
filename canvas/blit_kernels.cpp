// Blit kernels: a pixel array combined into width × height canvas pixels, each
// pixel with its source counterpart. The rows go as in the fill kernels: four
// groups of four pixels to a step with both next rows prefetched, then groups
// of four, one group of two, and the odd pixel alone in the low lane;
// unaligned loads and stores on both sides.
#include <xmmintrin.h>
#include "canvas/blend_rules.h"
#include "canvas/rect_kernels.h"

template <BlendGroup BLEND>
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
            // The next row's addresses may lie outside both buffers after the
            // last row: computed as integers, and a prefetch never faults.
            _mm_prefetch((const char*)((uintptr_t)p + (uintptr_t)(intptr_t)rowStep), _MM_HINT_T0);
            _mm_prefetch((const char*)((uintptr_t)q + (uintptr_t)srcPitch * 4), _MM_HINT_T0);
            for (int k = 0; k < 64; k += 16)
                _mm_storeu_si128((__m128i*)(p + k),
                                 BLEND(_mm_loadu_si128((__m128i*)(p + k)), _mm_loadu_si128((const __m128i*)(q + k))));
        }
        for (; n >= 4; n -= 4, p += 16, q += 16)
            _mm_storeu_si128((__m128i*)p, BLEND(_mm_loadu_si128((__m128i*)p), _mm_loadu_si128((const __m128i*)q)));
        if (n >= 2) {
            _mm_storel_epi64((__m128i*)p, BLEND(_mm_loadl_epi64((__m128i*)p), _mm_loadl_epi64((const __m128i*)q)));
            p += 8;
            q += 8;
            n -= 2;
        }
        if (n > 0) {
            __m128i d = _mm_cvtsi32_si128((int)LoadPixel(p)), t = _mm_cvtsi32_si128((int)LoadPixel(q));
            StorePixel(p, (Argb)_mm_cvtsi128_si32(BLEND(d, t)));
        }
    }
}

void BlitKernelCopy(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlendCopy>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAlpha(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlendAlpha>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAdd(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlendAdd>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelSub(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlendSub>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelMul(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlendMul>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAvg(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlendAvg>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAvgSrc(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                      int32_t rowStep) {
    BlitRows<BlendAvgSrc>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelAvgDst(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height,
                      int32_t rowStep) {
    BlitRows<BlendAvgDst>(first, src, srcPitch, width, height, rowStep);
}
void BlitKernelMax(uint8_t* first, const Argb* src, int32_t srcPitch, int32_t width, int32_t height, int32_t rowStep) {
    BlitRows<BlendMax>(first, src, srcPitch, width, height, rowStep);
}
