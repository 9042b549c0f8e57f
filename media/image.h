// Decoding named images (the program's resources first, then files) into
// plain Argb buffers through GDI+.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

struct DecodedImage {
    Argb* pixels;  // from AlignedAlloc16, rows top-down; null on failure
    int32_t width;
    int32_t height;
    int32_t alphaVaries;
};

extern Argb LoadTint;  // applied to the next decode; 0xFFFFFFFF = none

void AcquireGdiplus();
void ReleaseGdiplus();
// Reports a missing image itself; returns pixels null on failure.
DecodedImage DecodeImage(const wchar_t* name);
