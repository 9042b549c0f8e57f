// Decoding named images into plain Argb buffers: the front end decodes (see
// OpenImagePixels in base/platform.h), this module copies the pixels out under
// the load tint and reports what is missing.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

struct DecodedImage {
    Argb* pixels;  // from AlignedAlloc16, rows top-down; null on failure
    int32_t width;
    int32_t height;
    int32_t alphaVaries;
};

extern Argb LoadTint;  // applied to the next decode; low 24 bits 0xFFFFFF = none

// Larger images are refused as undecodable: their byte count would not fit
// the allocator's 32-bit sizes.
const uint32_t MAX_IMAGE_PIXELS = 0x0FFFFFFF / 4;

// Reports a missing or undecodable image itself; returns pixels null on failure.
DecodedImage DecodeImage(const wchar_t* name);

// The copy step of a decode: `count` pixels from src to dst under `tint`
// (each byte times the tint's byte >> 8, the source alpha OR-ed back in).
// Returns non-zero when some pixel's alpha differs from the first one's.
int CopyImagePixels(Argb* dst, const Argb* src, uint32_t count, Argb tint);
