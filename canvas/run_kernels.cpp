// The six full-strength run kernels: one colour combined into `count`
// consecutive pixels of a row. Copy, add and subtract are single byte-wise
// operations, so they work on four pixels per 16-byte access (aligned for long
// runs, and a long copy is one string store); multiply, screen and alpha need
// 16-bit products and go two pixels at a time through widened lanes, with no
// alignment.
#include <emmintrin.h>
#include <stdint.h>
#include "canvas/coverage.h"
#include "canvas/lane_rules.h"

// Longest run done with unaligned groups; anything longer still has at least
// 16 pixels left after the two alignment steps.
static const int32_t SHORT_RUN = 27;

static inline __m128i OpCopy(__m128i, __m128i c) { return c; }
static inline __m128i OpAdd(__m128i d, __m128i c) { return _mm_adds_epu8(d, c); }
static inline __m128i OpSub(__m128i d, __m128i c) { return _mm_subs_epu8(d, c); }

typedef __m128i (*ByteOp)(__m128i d, __m128i c);

static inline void Single(Argb* p, __m128i c, ByteOp op) {
    *p = (Argb)_mm_cvtsi128_si32(op(_mm_cvtsi32_si128((int)*p), c));
}
static inline void Pair(Argb* p, __m128i c, ByteOp op) {
    _mm_storel_epi64((__m128i*)p, op(_mm_loadl_epi64((const __m128i*)p), c));
}
static inline void Quad(Argb* p, __m128i c, ByteOp op) {
    _mm_storeu_si128((__m128i*)p, op(_mm_loadu_si128((const __m128i*)p), c));
}
static inline void QuadAligned(Argb* p, __m128i c, ByteOp op) {
    _mm_store_si128((__m128i*)p, op(_mm_load_si128((const __m128i*)p), c));
}

template <ByteOp OP>
static inline void ByteRun(Argb* p, Argb colour, int32_t count) {
    if (count <= 0) return;
    const __m128i c = _mm_set1_epi32((int)colour);
    if (count <= SHORT_RUN) {
        for (; count >= 4; count -= 4, p += 4) Quad(p, c, OP);
        if (count & 2) { Pair(p, c, OP); p += 2; }
        if (count & 1) Single(p, c, OP);
        return;
    }
    if ((uintptr_t)p & 4) { Single(p, c, OP); p += 1; count -= 1; }
    if ((uintptr_t)p & 8) { Pair(p, c, OP); p += 2; count -= 2; }
    for (; count >= 16; count -= 16, p += 16) {
        QuadAligned(p, c, OP);
        QuadAligned(p + 4, c, OP);
        QuadAligned(p + 8, c, OP);
        QuadAligned(p + 12, c, OP);
    }
    if (count & 8) { QuadAligned(p, c, OP); QuadAligned(p + 4, c, OP); p += 8; }
    if (count & 4) { QuadAligned(p, c, OP); p += 4; }
    if (count & 2) { Pair(p, c, OP); p += 2; }
    if (count & 1) Single(p, c, OP);
}

// A long copy run is one string store: the CPU then writes whole cache lines
// without reading them in first. Measured on frames alternating between the
// two ways in one process, natively and in the 32-bit program under Wine: the
// toy's frame 1.5 to 6 % faster, a scene of long overlapping bands 4 to 11 %.
// Builds with the address checker keep the vector loop, whose stores it sees.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_CHECKED 1
#endif
#if (defined(__i386__) || defined(__x86_64__)) && !defined(ADDRESS_CHECKED)
#define STRING_STORES 1
#endif
static const int32_t STRING_RUN = 256;

void RunKernelCopy(Argb* first, Argb colour, int32_t count) {
#ifdef STRING_STORES
    if (count >= STRING_RUN) {
        size_t n = (size_t)count;
        __asm__ volatile("rep stosl" : "+D"(first), "+c"(n) : "a"(colour) : "memory");
        return;
    }
#endif
    ByteRun<OpCopy>(first, colour, count);
}
void RunKernelAdd(Argb* first, Argb colour, int32_t count) { ByteRun<OpAdd>(first, colour, count); }
void RunKernelSub(Argb* first, Argb colour, int32_t count) { ByteRun<OpSub>(first, colour, count); }

// Widened kernels: d is two pixels as eight 16-bit lanes, k the prepared colour
// lanes (the inverted colour for screen), a the alpha lanes for the alpha rule.
static inline __m128i LanesMul(__m128i d, __m128i k, __m128i) { return MultiplyLanes(d, k); }
static inline __m128i LanesScreen(__m128i d, __m128i k, __m128i) { return ScreenLanes(d, k); }
static inline __m128i LanesAlpha(__m128i d, __m128i s, __m128i a) { return WeighLanes(d, s, a); }

typedef __m128i (*LaneOp)(__m128i d, __m128i k, __m128i a);

template <LaneOp OP>
static inline void LaneRun(Argb* p, __m128i k, __m128i a, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    for (; count >= 2; count -= 2, p += 2) {
        __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)p), zero);
        _mm_storel_epi64((__m128i*)p, _mm_packus_epi16(OP(d, k, a), zero));
    }
    if (count == 1) {
        __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)*p), zero);
        *p = (Argb)_mm_cvtsi128_si32(_mm_packus_epi16(OP(d, k, a), zero));
    }
}

static inline __m128i ColourLanes(Argb colour) {
    return _mm_unpacklo_epi8(_mm_set1_epi32((int)colour), _mm_setzero_si128());
}

void RunKernelMul(Argb* first, Argb colour, int32_t count) {
    LaneRun<LanesMul>(first, ColourLanes(colour), _mm_setzero_si128(), count);
}

void RunKernelScreen(Argb* first, Argb colour, int32_t count) {
    LaneRun<LanesScreen>(first, ColourLanes(~colour), _mm_setzero_si128(), count);
}

void RunKernelAlpha(Argb* first, Argb colour, int32_t count) {
    LaneRun<LanesAlpha>(first, ColourLanes(colour), _mm_set1_epi16((short)(colour >> 24)), count);
}
