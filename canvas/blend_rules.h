// The per-byte rule of each blend mode, stated once in plain scalar code: d is
// the destination byte, s the source byte of the same channel, a the source
// alpha. All four bytes of a pixel, alpha included, go through the same rule.
// The SSE2 kernels must agree with these bit for bit; they use them for the
// pixels left over after their packed groups and for one-pixel-wide columns.
#pragma once
#include <stdint.h>
#include <string.h>
#include "canvas/color.h"

typedef uint32_t (*ByteRule)(uint32_t d, uint32_t s, uint32_t a);

static inline uint32_t RuleCopy(uint32_t, uint32_t s, uint32_t) { return s; }
// (256·d + (s − d)·a) / 256, written without the negative intermediate.
static inline uint32_t RuleAlpha(uint32_t d, uint32_t s, uint32_t a) { return (d * (256 - a) + s * a) >> 8; }
static inline uint32_t RuleAdd(uint32_t d, uint32_t s, uint32_t) { return d + s > 255 ? 255 : d + s; }
static inline uint32_t RuleSub(uint32_t d, uint32_t s, uint32_t) { return d > s ? d - s : 0; }
static inline uint32_t RuleMul(uint32_t d, uint32_t s, uint32_t) { return d * s >> 8; }
static inline uint32_t RuleAvg(uint32_t d, uint32_t s, uint32_t) { return (d + s + 1) >> 1; }
static inline uint32_t RuleAvgSrc(uint32_t d, uint32_t s, uint32_t) { return (((d + s + 1) >> 1) + s + 1) >> 1; }
static inline uint32_t RuleAvgDst(uint32_t d, uint32_t s, uint32_t) { return (((d + s + 1) >> 1) + d + 1) >> 1; }
static inline uint32_t RuleMax(uint32_t d, uint32_t s, uint32_t) { return d > s ? d : s; }
static inline uint32_t RuleScreen(uint32_t d, uint32_t s, uint32_t) { return 255 - ((255 - d) * (255 - s) >> 8); }

// One pixel: the rule on each of the four bytes, a taken from the source pixel.
template <ByteRule RULE>
static inline Argb BlendPixel(Argb d, Argb s) {
    uint32_t a = s >> 24;
    return RULE(d & 255, s & 255, a) | RULE(d >> 8 & 255, s >> 8 & 255, a) << 8 |
           RULE(d >> 16 & 255, s >> 16 & 255, a) << 16 | RULE(d >> 24, s >> 24, a) << 24;
}

static inline Argb LoadPixel(const uint8_t* p) {
    Argb v;
    memcpy(&v, p, 4);
    return v;
}

static inline void StorePixel(uint8_t* p, Argb v) { memcpy(p, &v, 4); }
