// The fakes' decoder: OpenImagePixels hands out images a test registered by
// name, or the real font read from resources/.
#pragma once
#include <stdint.h>
#include <vector>
#include "canvas/color.h"

struct FakeImages {
    int decodes = 0;     // OpenImagePixels calls
    int failures = 0;    // of which found nothing
    int held = 0;        // opened and not yet closed
};

extern FakeImages fakeImages;

// Registers (or replaces) the image DecodeImage returns for `name`, which is
// matched without regard to case, as resource names are.
void RegisterFakeImage(const wchar_t* name, const std::vector<Argb>& pixels, int width, int height);
void ClearFakeImages();
// The font the program carries ("TYPE_EN_RU"), decoded from the committed GIF
// by the tests' own reader: 8 x 2560 opaque pixels; empty if the file is missing.
const std::vector<Argb>& RealFontPixels();
