// The fuzz build's image decoder: hands out the image that the fuzz target
// last described, as DecodeImage would (a fresh AlignedAlloc16 buffer, or no
// buffer when the image is empty).
#include "fuzz/fake_decode.h"
#include <string.h>
#include "media/image.h"
#include "shell/memory.h"

FakeImage fakeImage;

DecodedImage DecodeImage(const wchar_t*) {
    DecodedImage d = {nullptr, 0, 0, 0};
    size_t count = (size_t)fakeImage.width * fakeImage.height;
    if (fakeImage.width <= 0 || fakeImage.height <= 0 || fakeImage.pixels.size() < count) return d;
    d.pixels = (Argb*)AlignedAlloc16((unsigned)(count * 4), 0);
    if (!d.pixels) return d;
    memcpy(d.pixels, fakeImage.pixels.data(), count * 4);
    d.width = fakeImage.width;
    d.height = fakeImage.height;
    for (size_t i = 1; i < count; i++)
        if ((d.pixels[i] ^ d.pixels[0]) >> 24) d.alphaVaries = 1;
    return d;
}
