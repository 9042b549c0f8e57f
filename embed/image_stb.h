// Images decoded from whole files in memory into the pixels GDI+ gives for
// them (LockBits with PixelFormat32bppARGB): bytes B,G,R,A, not premultiplied,
// rows top-down. PNG and GIF go through stb_image (Debian's libstb-dev), BMP
// too except those with a colour table, which bmp.cpp reads as LoadImage does.
// Over the embedded resources (image_pixels.cpp) this gives the seam's
// OpenImagePixels and CloseImagePixels (base/platform.h) to the front ends
// other than Windows; they never return -1, the decoder being part of the
// program.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "base/platform.h"

// Decodes `size` bytes holding a whole PNG, BMP or GIF file (the first frame
// of a GIF); fills `image` (stride width * 4) and returns its pixels, to be
// given back to FreeDecodedPixels. Anything else (other formats, truncated or
// corrupt files, more than MAX_IMAGE_PIXELS pixels, no memory) returns null
// with `image` all zero.
uint8_t* DecodeImageBytes(const uint8_t* bytes, size_t size, ImagePixels* image);
void FreeDecodedPixels(uint8_t* pixels);
