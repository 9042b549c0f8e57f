// The image that the fuzz build's DecodeImage returns for every name.
#pragma once
#include <vector>
#include "canvas/color.h"

struct FakeImage {
    int width;
    int height;
    std::vector<Argb> pixels;  // width * height, rows top-down
};

extern FakeImage fakeImage;
