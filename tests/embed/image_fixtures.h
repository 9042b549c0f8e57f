// Small image files in the formats the program's resources use and their
// neighbours, each with the pixels GDI+ gives for it, worked out by hand from
// the format's rules. The native tests hold the stb decoder to them; under
// Wine the same files go through GDI+ too.
#pragma once
#include <stdint.h>
#include <initializer_list>
#include <vector>

struct ImageFixture {
    const char* what;
    int asBitmap;  // read as an RT_BITMAP resource (a DIB section) rather than a file
    // Set where Wine's GDI+ is known to give other pixels than the rules.
    const char* wineDiffers;
    std::vector<uint8_t> bytes;
    int width, height;
    std::vector<uint32_t> expect;  // ARGB, rows top-down
};

inline void PutLe(std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; i++) b.push_back((uint8_t)(v >> 8 * i));
}

// A BMP with a 40-byte header; the colour table's entries are 0xRRGGBB, each
// stored with 0x55 in the unused fourth byte.
inline std::vector<uint8_t> BmpFile(int32_t w, int32_t h, int bits, int compression,
                                    std::initializer_list<uint32_t> table, std::initializer_list<uint8_t> data,
                                    uint32_t used = 0xFFFFFFFF) {
    std::vector<uint8_t> b = {'B', 'M'};
    const uint32_t offset = 14 + 40 + 4 * (uint32_t)table.size();
    PutLe(b, offset + (uint32_t)data.size(), 4);
    PutLe(b, 0, 4);
    PutLe(b, offset, 4);
    for (uint32_t v : {40u, (uint32_t)w, (uint32_t)h}) PutLe(b, v, 4);
    PutLe(b, 1, 2);
    PutLe(b, (uint32_t)bits, 2);
    for (uint32_t v : {(uint32_t)compression, (uint32_t)data.size(), 2835u, 2835u,
                       used == 0xFFFFFFFF ? (uint32_t)table.size() : used, 0u})
        PutLe(b, v, 4);
    for (uint32_t c : table) PutLe(b, (c & 0xFFFFFF) | 0x55000000u, 4);
    b.insert(b.end(), data);
    return b;
}

// A GIF89a of w x 1 pixels over a four-colour table, optionally with a
// graphic control extension naming a transparent index; `lzw` is the image
// data's single sub-block (minimum code size 2).
inline std::vector<uint8_t> GifFile(int w, std::initializer_list<uint32_t> table, int transparent,
                                    std::initializer_list<uint8_t> lzw) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe(b, (uint32_t)w, 2);
    PutLe(b, 1, 2);
    b.insert(b.end(), {0x81, 0, 0});  // global table of 4 entries
    for (uint32_t c : table) b.insert(b.end(), {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c});
    if (transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, (uint8_t)transparent, 0});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, (uint8_t)w, 0, 1, 0, 0, 2, (uint8_t)lzw.size()});
    b.insert(b.end(), lzw);
    b.insert(b.end(), {0, 0x3B});
    return b;
}

inline std::vector<ImageFixture> ImageFixtures() {
    const uint32_t K = 0xFF000000u;  // opaque black: an index past the colour table
    const uint32_t T0 = 0xFF102030u, T1 = 0xFFA0B0C0u, T2 = 0xFF0000FFu, T3 = 0xFFFFEE00u;
    // LZW codes of 3 bits, first bit lowest: clear (4), 0, 1, end (5).
    const std::initializer_list<uint8_t> pixels01 = {0x44, 0x0A};
    return {
        {"1-bit, rows bottom-up", 1, nullptr,
         BmpFile(3, 2, 1, 0, {0x102030, 0xA0B0C0}, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}), 3, 2,
         {T0, T1, T1, T1, T0, T1}},
        {"4-bit, an index past the table", 1, nullptr,
         BmpFile(3, 2, 4, 0, {0x102030, 0xA0B0C0, 0x0000FF}, {0x12, 0x00, 0, 0, 0x21, 0x30, 0, 0}), 3, 2,
         {T2, T1, K, T1, T2, T0}},
        {"4-bit, rows top-down", 1, "Wine 8's LoadImage leaves a top-down DIB with a colour table at index 0",
         BmpFile(3, -2, 4, 0, {0x102030, 0xA0B0C0, 0x0000FF}, {0x12, 0x00, 0, 0, 0x21, 0x20, 0, 0}), 3, 2,
         {T1, T2, T0, T2, T1, T2}},
        {"8-bit, biClrUsed below an index", 1, nullptr, BmpFile(2, 1, 8, 0, {0x102030, 0xA0B0C0}, {1, 5, 0, 0}), 2, 1,
         {T1, K}},
        {"RLE8: a run, an absolute group past the edge, end of line, delta, end", 1, nullptr,
         BmpFile(5, 3, 8, 1, {0x102030, 0xA0B0C0, 0x0000FF, 0xFFEE00},
                 {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1}),
         5, 3, {T0, T0, T3, T3, T0, T0, T0, T0, T0, T0, T1, T1, T1, T2, T3}},
        {"24-bit, padded rows", 1, nullptr,
         BmpFile(2, 2, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}), 2, 2,
         {0xFF090807u, 0xFF0C0B0Au, 0xFF030201u, 0xFF060504u}},
        {"32-bit, the fourth byte no alpha", 1, nullptr, BmpFile(2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0x80}), 2, 1,
         {0xFF030201u, 0xFF060504u}},
        {"GIF, opaque", 0, nullptr, GifFile(2, {0x102030, 0xA0B0C0, 0x0000FF, 0xFFEE00}, -1, pixels01), 2, 1, {T0, T1}},
        {"GIF, index 1 transparent", 0, nullptr, GifFile(2, {0x102030, 0xA0B0C0, 0x0000FF, 0xFFEE00}, 1, pixels01), 2, 1,
         {T0, 0x00A0B0C0u}},
    };
}
