// The image calls of the platform seam over the embedded resources: one image
// open at a time, decoded when opened.
#include "embed/image_stb.h"
#include "embed/resources.h"

static uint8_t* openPixels;

int OpenImagePixels(const wchar_t* name, ImagePixels* image) {
    CloseImagePixels();
    *image = ImagePixels{nullptr, 0, 0, 0};
    const EmbeddedResource* found = FindEmbeddedResource(name);
    if (!found) return 0;
    openPixels = DecodeImageBytes(found->bytes, found->size, image);
    return openPixels != nullptr;
}

void CloseImagePixels() {
    FreeDecodedPixels(openPixels);
    openPixels = nullptr;
}
