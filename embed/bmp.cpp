// BMP files. stb_image takes no RLE8 (the preview picture is RLE8), reads an
// index past a short colour table from uninitialised memory, and reads past
// the end of a truncated file as zeros. So bitmaps with a colour table are
// read here, as LoadImage reads an RT_BITMAP resource: the pixels follow the
// colour table (the file header, with its offset, is stripped when the
// resource is compiled), the table has biClrUsed entries (0: all), and GDI+
// makes every entry opaque. The others only have their size checked.
#include "embed/bmp.h"
#include <stdlib.h>
#include <string.h>
#include "media/image.h"

static uint32_t U16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// RLE8 codes: a count above 0 repeats the index after it; 0,0 ends a line,
// 0,1 the bitmap, 0,2,dx,dy moves the pen; 0,n (n >= 3) is followed by n
// indices, padded to an even count. Rows run bottom-up. Pixels past the right
// edge or the top are dropped; those no code reaches keep index 0, as in the
// zeroed DIB section LoadImage draws into. A stream without its end is refused.
static int ExpandRle8(const uint8_t* p, const uint8_t* end, const uint8_t (*table)[4], uint8_t* out,
                      int32_t w, int32_t h) {
    for (size_t i = 0; i < (size_t)w * h; i++) memcpy(out + i * 4, table[0], 4);
    int64_t x = 0, y = 0;  // y counted from the bottom row
    auto put = [&](uint8_t index) {
        if (x < w && y < h) memcpy(out + ((size_t)(h - 1 - y) * w + (size_t)x) * 4, table[index], 4);
        x++;
    };
    while (end - p >= 2) {
        const uint8_t count = p[0], code = p[1];
        p += 2;
        if (count) {
            for (int i = 0; i < count; i++) put(code);
        } else if (code == 0) {
            x = 0, y++;
        } else if (code == 1) {
            return 1;
        } else if (code == 2) {
            if (end - p < 2) return 0;
            x += p[0], y += p[1];
            p += 2;
        } else {
            const ptrdiff_t padded = code + (code & 1);
            if (end - p < padded) return 0;
            for (int i = 0; i < code; i++) put(p[i]);
            p += padded;
        }
    }
    return 0;
}

int DecodeBmp(const uint8_t* bytes, size_t size, uint8_t** pixels, int32_t* width, int32_t* height) {
    *pixels = nullptr;
    *width = *height = 0;
    if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M') return 0;
    if (size < 14 + 12) return -1;
    const uint8_t* info = bytes + 14;
    const uint32_t headerSize = U32(info);
    int32_t w, h;
    uint32_t planes, bits, compression = 0, used = 0, entrySize;
    if (headerSize == 12) {  // BITMAPCOREHEADER: 16-bit sizes, 3-byte entries
        w = (int32_t)U16(info + 4), h = (int32_t)U16(info + 6);
        planes = U16(info + 8), bits = U16(info + 10), entrySize = 3;
    } else if (headerSize >= 40) {
        if (size < 14 + 40) return -1;
        w = (int32_t)U32(info + 4), h = (int32_t)U32(info + 8);
        planes = U16(info + 12), bits = U16(info + 14), compression = U32(info + 16), used = U32(info + 32);
        entrySize = 4;
    } else {
        return -1;
    }
    const int topDown = h < 0;
    if (planes != 1 || w <= 0 || h == 0 || h == INT32_MIN) return -1;
    if (topDown) h = -h;
    if ((uint64_t)w * (uint64_t)h > MAX_IMAGE_PIXELS) return -1;
    const uint64_t stride = ((uint64_t)w * bits + 31) / 32 * 4;
    if (bits == 16 || bits == 24 || bits == 32) {
        // Whole when the rows, from where the file header says they start, fit.
        if (!(compression == 0 || (compression == 3 && bits != 24))) return -1;
        const uint32_t first = U32(bytes + 10);
        return first >= 14 + (uint64_t)headerSize && first + stride * (uint64_t)h <= size ? 0 : -1;
    }
    if (bits != 1 && bits != 4 && bits != 8) return -1;
    if (!(compression == 0 || (compression == 1 && bits == 8 && !topDown))) return -1;
    const uint32_t entries = used == 0 ? 1u << bits : used > 256 ? 256 : used;
    const uint64_t first = 14 + (uint64_t)headerSize + (uint64_t)entries * entrySize;
    if (first > size) return -1;

    uint8_t table[256][4];  // B,G,R,A; indices past the table give opaque black
    for (int i = 0; i < 256; i++) table[i][0] = table[i][1] = table[i][2] = 0, table[i][3] = 0xFF;
    const uint8_t* entry = info + headerSize;
    for (uint32_t i = 0; i < entries && i < (1u << bits); i++, entry += entrySize) memcpy(table[i], entry, 3);

    uint8_t* out = (uint8_t*)malloc((size_t)w * (size_t)h * 4);
    if (!out) return -1;
    if (compression == 1) {
        if (!ExpandRle8(bytes + first, bytes + size, table, out, w, h)) {
            free(out);
            return -1;
        }
    } else {
        if (first + stride * (uint64_t)h > size) {
            free(out);
            return -1;
        }
        const unsigned mask = (1u << bits) - 1, perByte = 8 / bits;
        for (int32_t y = 0; y < h; y++) {
            const uint8_t* row = bytes + first + stride * (uint64_t)(topDown ? y : h - 1 - y);
            uint8_t* o = out + (size_t)y * (size_t)w * 4;
            for (int32_t x = 0; x < w; x++) {
                // The leftmost pixel is in a byte's high bits.
                const unsigned shift = (perByte - 1 - (unsigned)x % perByte) * bits;
                memcpy(o + (size_t)x * 4, table[row[x / perByte] >> shift & mask], 4);
            }
        }
    }
    *pixels = out;
    *width = w;
    *height = h;
    return 1;
}
