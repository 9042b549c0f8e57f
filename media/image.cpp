// The platform-free part of image decoding: the load tint and the copy of
// locked pixels into the caller's buffer.
#include "media/image.h"

Argb LoadTint = 0xFFFFFFFF;

int CopyImagePixels(Argb* dst, const Argb* src, uint32_t count, Argb tint) {
    if (count == 0) return 0;
    const Argb firstAlpha = src[0] & 0xFF000000u;
    Argb alphaSeen = 0;  // OR of every alpha's difference from the first one
    if ((tint & 0x00FFFFFFu) == 0x00FFFFFFu) {
        for (uint32_t i = 0; i < count; i++) {
            Argb p = src[i];
            alphaSeen |= (p & 0xFF000000u) ^ firstAlpha;
            dst[i] = p;
        }
    } else {
        const uint32_t tb = tint & 0xFF, tg = tint >> 8 & 0xFF, tr = tint >> 16 & 0xFF, ta = tint >> 24;
        for (uint32_t i = 0; i < count; i++) {
            Argb p = src[i];
            alphaSeen |= (p & 0xFF000000u) ^ firstAlpha;
            Argb b = (p & 0xFF) * tb >> 8;
            Argb g = (p >> 8 & 0xFF) * tg >> 8;
            Argb r = (p >> 16 & 0xFF) * tr >> 8;
            Argb a = (p >> 24) * ta >> 8;
            // The source alpha is OR-ed back in, so an opaque pixel stays opaque.
            dst[i] = (a << 24 | r << 16 | g << 8 | b) | (p & 0xFF000000u);
        }
    }
    return alphaSeen != 0;
}
