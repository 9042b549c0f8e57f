// Images decoded from whole files in memory into the pixels GDI+ gives for
// them (LockBits with PixelFormat32bppARGB): bytes B,G,R,A, not premultiplied,
// rows top-down. PNG and GIF go through stb_image (Debian's libstb-dev), BMP
// too except those with a colour table, which bmp.cpp reads as LoadImage does. With the embedded resources this is the image half of the
// platform seam for the front ends other than Windows.
#pragma once
#include <stddef.h>
#include <stdint.h>

#if __has_include("base/platform.h")
#include "base/platform.h"
#else
// The image calls of the platform seam, until base/platform.h declares them.
// 32-bit ARGB (bytes B,G,R,A), rows top-down, `stride` bytes apart.
struct ImagePixels {
    const uint8_t* firstRow;
    int32_t stride;
    int32_t width;
    int32_t height;
};
// 1 with the pixels of that resource until CloseImagePixels (or the next
// open); 0 when no resource has that name or it cannot be decoded. Never -1:
// the decoder is part of the program.
int OpenImagePixels(const wchar_t* name, ImagePixels* image);
void CloseImagePixels();
#endif

// Decodes `size` bytes holding a whole PNG, BMP or GIF file (the first frame
// of a GIF); fills `image` (stride width * 4) and returns its pixels, to be
// given back to FreeDecodedPixels. Anything else (other formats, truncated or
// corrupt files, more than MAX_IMAGE_PIXELS pixels, no memory) returns null
// with `image` all zero.
uint8_t* DecodeImageBytes(const uint8_t* bytes, size_t size, ImagePixels* image);
void FreeDecodedPixels(uint8_t* pixels);
