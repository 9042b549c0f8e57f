// What stb_image does not check or keep of a GIF: that its first image is
// whole, and the colour of its transparent index.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct GifFirstImage {
    int whole;               // the header, tables and every data block of the first image are there
    int transparent;         // it has a transparent index with an entry in its colour table
    uint8_t transparentBgr[3];  // that entry
};

GifFirstImage ReadGifFirstImage(const uint8_t* bytes, size_t size);
