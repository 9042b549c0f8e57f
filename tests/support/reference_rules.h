// The per-byte rules that the tests hold the drawing code to, written out once
// from the table of modes and independent of the kernels' own statements:
// full strength (fills, blits, run kernels), coverage-weighted (the pixel and
// run writers of anti-aliased edges and discs), and the alpha rules' two
// scales of the colour's alpha by coverage (/ 256, and / 255 for runs).
#pragma once
#include <stdint.h>
#include "canvas/color.h"

inline uint32_t ByteOf(Argb v, int i) { return v >> (8 * i) & 255; }

// ---- full strength: one byte, d destination, s source, a source alpha.

inline int ReferenceByte(int mode, int d, int s, int a) {
    switch (mode) {
        case BLEND_ALPHA: return (256 * d + (s - d) * a) / 256;  // never negative
        case BLEND_ADD: return d + s < 255 ? d + s : 255;
        case BLEND_SUB: return d - s > 0 ? d - s : 0;
        case BLEND_MUL: return d * s / 256;
        case BLEND_AVG: return (d + s + 1) / 2;
        case BLEND_AVG_SRC: { int t = (d + s + 1) / 2; return (t + s + 1) / 2; }
        case BLEND_AVG_DST: { int t = (d + s + 1) / 2; return (t + d + 1) / 2; }
        case BLEND_MAX: return d > s ? d : s;
        case BLEND_SCREEN: return 255 - (255 - d) * (255 - s) / 256;
        default: return s;  // BLEND_COPY and every value outside 1..10
    }
}

inline Argb ReferencePixel(int mode, Argb d, Argb s) {
    int a = (int)(s >> 24);
    Argb r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= (Argb)ReferenceByte(mode, (int)(d >> shift & 255), (int)(s >> shift & 255), a) << shift;
    return r;
}

// ---- coverage-weighted: colour s (alpha A) at coverage c over d.

// The mode whose coverage rule a mode value follows: five own rules, the rest copy.
inline int CoverageRuleOf(int mode) {
    return mode == BLEND_ALPHA || mode == BLEND_ADD || mode == BLEND_SUB || mode == BLEND_MUL ||
                   mode == BLEND_SCREEN
               ? mode
               : BLEND_COPY;
}

enum CoverageForm {
    PIXEL_WRITER,  // a lone edge pixel; BLEND_ALPHA scales the alpha by c / 256
    ALPHA_BY_255,  // the discs' edge pixel: as PIXEL_WRITER, the alpha scaled by c / 255
    RUN_WRITER,    // a run: the scale (c, or A c / 255) stands in for the alpha byte,
                   // and a full scale writes the colour exactly
};

// One byte (channel ch, 3 = alpha) through the rule of `mode` in `form`.
inline uint32_t CoverageByte(int mode, CoverageForm form, int ch, uint32_t d, uint32_t s, uint32_t A,
                             uint32_t c) {
    const bool run = form == RUN_WRITER;
    switch (CoverageRuleOf(mode)) {
        case BLEND_ALPHA: {
            uint32_t a = form == PIXEL_WRITER ? A * c / 256 : A * c / 255;
            if (run && a == 255) return s;
            uint32_t src = run && ch == 3 ? a : s;
            return (d * (256 - a) + src * a) / 256;
        }
        case BLEND_ADD: {
            uint32_t t = d + s * c / 256;
            return t > 255 ? 255 : t;
        }
        case BLEND_SUB: {
            uint32_t t = s * c / 256;
            return d > t ? d - t : 0;
        }
        case BLEND_MUL: {
            uint32_t t = ch < 3 ? (255 * (256 - c) + s * c) / 256 : A * c / 256;
            return d * t / 256;
        }
        case BLEND_SCREEN: return 255 - (255 - d) * (255 - s * c / 256) / 256;
        default: {
            if (run && c == 255) return s;
            uint32_t src = run && ch == 3 ? c : s;
            return (d * (256 - c) + src * c) / 256;
        }
    }
}

inline Argb CoveragePixel(int mode, CoverageForm form, Argb d, Argb s, uint32_t c) {
    Argb r = 0;
    for (int ch = 0; ch < 4; ch++)
        r |= CoverageByte(mode, form, ch, ByteOf(d, ch), ByteOf(s, ch), s >> 24, c) << (8 * ch);
    return r;
}
