// The decoder of image_stb.h. stb_image is compiled here, once, from Debian's
// header (libstb-dev ships a prebuilt libstb too, but for the build host only:
// the Windows test and the browser build need it compiled for their targets,
// and only PNG, BMP and GIF are wanted).
#include "embed/image_stb.h"
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "embed/bmp.h"
#include "embed/gif.h"
#include "media/image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_FAILURE_STRINGS  // no shared error text: a refusal is just null
#include "stb_image.h"

static uint32_t Be32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// stb_image trusts a PNG's chunk lengths: it grows its buffer to an IDAT
// chunk's stated length before reading it (a few bytes can ask for 2 GB), and
// fills it from an empty first IDAT chunk with memcpy from a null pointer,
// undefined even for no bytes. So every IDAT chunk must fit in the file, and
// when the first one is empty the PNG is decoded from a copy (*copy, from
// malloc) without its empty IDAT chunks, which carry nothing. False refuses.
static bool CheckPngChunks(const uint8_t* bytes, size_t size, uint8_t** copy, size_t* copySize) {
    *copy = nullptr;
    int firstEmpty = -1;  // unknown until the first IDAT chunk
    size_t p = 8;
    for (; size - p >= 8; p += 12 + Be32(bytes + p)) {  // length, type, data, CRC
        const uint32_t length = Be32(bytes + p);
        const bool data = memcmp(bytes + p + 4, "IDAT", 4) == 0;
        if (length > size - p - 8) {
            if (data) return false;
            break;  // a cut chunk of another kind: stb decides
        }
        if (data && firstEmpty < 0) firstEmpty = length == 0;
        if (size - p - 8 - length < 4) break;  // no room for the CRC
    }
    if (firstEmpty != 1) return true;
    if (!(*copy = (uint8_t*)malloc(size))) return false;
    *copySize = 8;
    memcpy(*copy, bytes, 8);
    for (p = 8; size - p >= 12 && Be32(bytes + p) <= size - p - 12; p += 12 + Be32(bytes + p))
        if (Be32(bytes + p) != 0 || memcmp(bytes + p + 4, "IDAT", 4) != 0) {
            memcpy(*copy + *copySize, bytes + p, 12 + Be32(bytes + p));
            *copySize += 12 + Be32(bytes + p);
        }
    memcpy(*copy + *copySize, bytes + p, size - p);  // whatever follows the last whole chunk
    *copySize += size - p;
    return true;
}

uint8_t* DecodeImageBytes(const uint8_t* bytes, size_t size, ImagePixels* image) {
    *image = ImagePixels{nullptr, 0, 0, 0};
    if (!bytes || size == 0 || size > INT_MAX) return nullptr;
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    const int bmp = DecodeBmp(bytes, size, &pixels, &w, &h);
    if (bmp < 0) return nullptr;
    if (bmp == 0) {
        GifFirstImage gif = {1, 0, {0, 0, 0}};
        if (size >= 3 && memcmp(bytes, "GIF", 3) == 0) gif = ReadGifFirstImage(bytes, size);
        if (!gif.whole) return nullptr;
        // stb gives R,G,B,A. GDI+ reads every BMP (16, 24 or 32 bits a pixel)
        // as opaque: as an RT_BITMAP it is a DIB section, whose fourth byte is
        // no alpha. A GIF's transparent pixels keep their table entry's colour.
        const int opaque = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
        uint8_t* copy = nullptr;
        if (size >= 8 && memcmp(bytes, "\x89PNG", 4) == 0) {
            if (!CheckPngChunks(bytes, size, &copy, &size)) return nullptr;
            if (copy) bytes = copy;
        }
        // The size first, so that a huge image is refused before it is allocated.
        int infoW = 0, infoH = 0, channels = 0;
        if (stbi_info_from_memory(bytes, (int)size, &infoW, &infoH, &channels) && infoW > 0 && infoH > 0 &&
            (uint64_t)infoW * (uint64_t)infoH <= MAX_IMAGE_PIXELS)
            pixels = stbi_load_from_memory(bytes, (int)size, &w, &h, &channels, 4);
        free(copy);
        if (!pixels) return nullptr;
        if (w != infoW || h != infoH) {
            stbi_image_free(pixels);
            return nullptr;
        }
        for (size_t i = 0, n = (size_t)w * (size_t)h * 4; i < n; i += 4) {
            const uint8_t r = pixels[i];
            pixels[i] = pixels[i + 2];
            pixels[i + 2] = r;
            if (opaque) pixels[i + 3] = 0xFF;
            if (gif.transparent && pixels[i + 3] == 0) memcpy(pixels + i, gif.transparentBgr, 3);
        }
    }
    *image = ImagePixels{pixels, w * 4, w, h};
    return pixels;
}

void FreeDecodedPixels(uint8_t* pixels) { free(pixels); }
