// Image decoding past the front end's decoder: the copy of its pixels into a
// buffer of our own under the load tint, and the message when there are none.
#include "media/image.h"
#include <stddef.h>
#include "base/memory.h"
#include "base/platform.h"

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

DecodedImage DecodeImage(const wchar_t* name) {
    DecodedImage image = {nullptr, 0, 0, 0};
    ImagePixels held = {nullptr, 0, 0, 0};
    const int opened = OpenImagePixels(name, &held);
    if (opened < 0) return image;  // no decoder: already reported
    // An image too large or oddly held is as useless as a missing one: same message.
    if (opened == 0 || !held.firstRow || held.width <= 0 || held.height <= 0 ||
        (uint64_t)held.width * (uint64_t)held.height > MAX_IMAGE_PIXELS) {
        if (opened) CloseImagePixels();
        ReportRuntimeError(L"BaseSPR : Load : JPG, GIF, PNG or BMP Resource Not Found");
        return image;
    }
    const int32_t w = held.width, h = held.height;
    Argb* pixels = (Argb*)AlignedAlloc16((unsigned)w * (unsigned)h * 4, 0);  // reports itself
    if (pixels) {
        // Rows are copied one by one, so any stride the decoder hands out is
        // honoured; a row's alpha counts as varying when it differs from the image's first.
        const uint8_t* row = held.firstRow;
        const Argb firstAlpha = *(const Argb*)row & 0xFF000000u;
        int varies = 0;
        for (int32_t y = 0; y < h; y++, row += held.stride) {
            const Argb* src = (const Argb*)row;
            varies |= CopyImagePixels(pixels + (size_t)y * w, src, (uint32_t)w, LoadTint);
            varies |= (src[0] & 0xFF000000u) != firstAlpha;
        }
        image = {pixels, w, h, varies};
    }
    CloseImagePixels();
    return image;
}
