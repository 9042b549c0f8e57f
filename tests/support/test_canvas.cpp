/*
 * Backs the canvas with a heap block, so that tests can read and write pixels and catch stray
 * writes. CreateBackBuffer lays guard bytes, pixels and guard bytes in one block, which
 * GuardsIntact checks at both ends and ReleaseBackBuffer frees. MakeTestCanvas sets the screen
 * size before creating the canvas, because the block is sized from it.
 */
#include "tests/support/test_canvas.h"
#include <stdlib.h>
#include <string.h>
#include "base/settings.h"

#ifdef _WIN32
#include <malloc.h>
#define AllocAligned16(n) _aligned_malloc(n, 16)
#define FreeAligned16(p) _aligned_free(p)
#else
#define AllocAligned16(n) aligned_alloc(16, n)
#define FreeAligned16(p) free(p)
#endif

static uint8_t* block = nullptr;
static size_t blockBytes = 0;

int CreateBackBuffer() {
    size_t bytes = (size_t)shellSettings.screenWidth * shellSettings.screenHeight * 4;
    blockBytes = bytes + 2 * GUARD_BYTES;
    // aligned_alloc wants a multiple of the alignment, so the request is rounded up to 16;
    // blockBytes keeps the exact length, which locates the rear guard.
    block = (uint8_t*)AllocAligned16((blockBytes + 15) & ~(size_t)15);
    if (!block) return 0;
    memset(block, GUARD_VALUE, blockBytes);
    // GUARD_BYTES is a multiple of 16, so the pixels stay 16-byte aligned.
    canvas.pixels = (Argb*)(block + GUARD_BYTES);
    canvas.memoryDC = block;  // stands for "a back buffer exists"
    return 1;
}

void ReleaseBackBuffer() {
    if (canvas.memoryDC) {
        FreeAligned16(block);
        block = nullptr;
        canvas.memoryDC = nullptr;
    }
    canvas.pixels = nullptr;
}

void MakeTestCanvas(int width, int height, Argb fill) {
    shellSettings.intro = nullptr;
    SetScreenSize(width, height);
    ResetViewport();
    canvas.backgroundColor = fill;
    CreateCanvas();
}

Argb PixelAt(int x, int y) { return ((Argb*)canvas.rowTable[y])[x]; }
void SetPixelAt(int x, int y, Argb value) { ((Argb*)canvas.rowTable[y])[x] = value; }

Argb CanvasPixel(int x, int y) {
    // Rows lie bottom-up: with height 4, y = 0 is memory row 3.
    return canvas.pixels[(size_t)(canvas.height - 1 - y) * canvas.width + x];
}

bool GuardsIntact() {
    if (!block) return true;
    for (size_t i = 0; i < GUARD_BYTES; i++)
        if (block[i] != GUARD_VALUE || block[blockBytes - 1 - i] != GUARD_VALUE) return false;
    return true;
}

int ChangedOutsideViewport(Argb value) {
    const CanvasViewport& v = canvas.viewport;
    int changed = 0;
    for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++) {
            // All four edges are inclusive.
            bool inside = x >= v.left && x <= v.right && y >= v.top && y <= v.bottom;
            if (!inside && CanvasPixel(x, y) != value) changed++;
        }
    return changed;
}
