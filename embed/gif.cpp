// Walking a GIF's blocks up to the end of its first image. stb_image reads
// past the end of a truncated GIF as zeros and decodes it anyway, and leaves
// transparent pixels as 0,0,0,0, where GDI+ gives the colour table's entry
// with alpha 0.
#include "embed/gif.h"
#include <string.h>

// Skips a run of data sub-blocks and their terminator; false if it is cut off.
static bool SkipSubBlocks(const uint8_t* b, size_t size, size_t* p) {
    while (*p < size && b[*p]) *p += (size_t)b[*p] + 1;
    if (*p >= size) return false;
    (*p)++;
    return true;
}

GifFirstImage ReadGifFirstImage(const uint8_t* b, size_t size) {
    GifFirstImage gif = {0, 0, {0, 0, 0}};
    if (size < 13 || memcmp(b, "GIF", 3) != 0) return gif;
    const uint8_t* table = nullptr;
    size_t entries = 0, p = 13;
    if (b[10] & 0x80) table = b + p, entries = (size_t)2 << (b[10] & 7), p += 3 * entries;
    int transparent = -1;
    while (p < size) {
        if (b[p] == 0x21) {  // an extension; a graphic control one may name a transparent index
            if (size - p < 2) return gif;
            const bool control = b[p + 1] == 0xF9;
            p += 2;
            if (control && p < size && b[p] == 4 && size - p >= 5) transparent = b[p + 1] & 1 ? b[p + 4] : -1;
            if (!SkipSubBlocks(b, size, &p)) return gif;
        } else if (b[p] == 0x2C) {  // the first image: descriptor, local table, code size, data
            if (size - p < 11) return gif;
            const uint8_t flags = b[p + 9];
            p += 10;
            if (flags & 0x80) table = b + p, entries = (size_t)2 << (flags & 7), p += 3 * entries;
            if (p >= size) return gif;
            p++;
            if (!SkipSubBlocks(b, size, &p)) return gif;
            gif.whole = 1;
            if (table && transparent >= 0 && (size_t)transparent < entries) {
                const uint8_t* rgb = table + 3 * transparent;
                gif.transparent = 1;
                gif.transparentBgr[0] = rgb[2], gif.transparentBgr[1] = rgb[1], gif.transparentBgr[2] = rgb[0];
            }
            return gif;
        } else {
            return gif;  // the trailer, or anything else, before an image
        }
    }
    return gif;
}
