// The one framebuffer: a bottom-up 32-bit back buffer, its viewport and the
// values derived from it that every drawing primitive reads directly.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

struct CanvasViewport {
    int32_t left, top, right, bottom;
};

struct Canvas {
    int32_t width;             // multiple of 8; also the pixels per memory row
    int32_t height;
    Argb* pixels;              // lowest address of the pixel memory, 16-byte aligned
    void* memoryDC;            // HDC with the DIB section selected (null in tests)
    void* dibSection;          // HBITMAP
    void* previousBitmap;      // HGDIOBJ selected back before deletion
    Argb backgroundColor;
    CanvasViewport viewport;   // canvas coordinates, inclusive; all -1 = unset
    int32_t viewMaxX;
    int32_t viewMaxY;
    int32_t viewWidth;
    int32_t viewHeight;
    int32_t viewPixelCount;
    float viewEdgeX;
    float viewEdgeY;
    int32_t viewFullRows;
    int32_t matchesScreen;
    int32_t rowStride;         // bytes from viewport row y to row y + 1 (negative)
    uint8_t** rowTable;        // address of viewport pixel (0, y), per row
    uint8_t* viewFirstPixel;   // lowest address among the viewport's pixels
    int32_t rowTableCapacity;  // entries that rowTable has room for
};

extern Canvas canvas;

int CreateCanvas();
// Platform: a DIB section in a memory DC in the program, a heap block in tests.
int CreateBackBuffer();
void ReleaseBackBuffer();
void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ClearViewport();
// Marks the viewport unset (start-up).
void ResetViewport();
