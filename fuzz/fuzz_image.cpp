// DecodeImageBytes on any bytes: PNG, BMP and GIF, whole or broken. What it
// accepts has a size within the program's limit and whole rows (ASan checks
// the buffer's extent); what it refuses leaves the image all zero.
#include <stdlib.h>
#include "embed/image_stb.h"
#include "media/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImagePixels image = {data, -1, -1, -1};
    uint8_t* pixels = DecodeImageBytes(data, size, &image);
    if (pixels) {
        if (image.firstRow != pixels || image.width <= 0 || image.height <= 0 || image.stride != image.width * 4 ||
            (uint64_t)image.width * (uint64_t)image.height > MAX_IMAGE_PIXELS)
            abort();
        const size_t last = (size_t)image.stride * (size_t)image.height - 1;
        volatile uint8_t touch = pixels[0] ^ pixels[last];
        (void)touch;
    } else if (image.firstRow || image.width || image.height || image.stride) {
        abort();
    }
    FreeDecodedPixels(pixels);
    return 0;
}
