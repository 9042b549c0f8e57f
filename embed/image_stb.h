// Images decoded from whole files in memory into the pixels GDI+ gives for
// them (LockBits with PixelFormat32bppARGB): bytes B,G,R,A, not premultiplied,
// rows top-down. PNG and GIF go through stb_image (Debian's libstb-dev), BMP
// too except those with a colour table, which bmp.cpp reads as LoadImage does. With the embedded resources this is the image half of the
// platform seam for the front ends other than Windows.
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
