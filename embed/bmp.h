// BMP files, read the way Windows reads them as RT_BITMAP resources where
// stb_image would not: those with a colour table (1, 4 or 8 bits a pixel,
// uncompressed or RLE8) are decoded here, the others only checked.
#pragma once
#include <stddef.h>
#include <stdint.h>

// 1 with *pixels (from malloc, bytes B,G,R,A, rows top-down) and the size
// filled for a bitmap with a colour table; -1 for a BMP that is broken,
// truncated, too large or of a kind GDI+ does not read (or when out of
// memory); 0 for a whole bitmap of 16, 24 or 32 bits a pixel, or bytes that
// are no BMP: another decoder takes those.
int DecodeBmp(const uint8_t* bytes, size_t size, uint8_t** pixels, int32_t* width, int32_t* height);
