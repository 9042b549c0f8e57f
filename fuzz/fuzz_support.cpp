/*
 * Turns fuzzer bytes into coordinates, modes and a prepared canvas, then checks that canvas after
 * drawing. Reads consume the input in order, so adding or moving one changes what later bytes of a
 * saved input mean. SetUpFuzzCanvas goes first: CheckFuzzCanvas compares against the OUTSIDE_VALUE
 * it lays around the viewport.
 */
#include "fuzz/fuzz_support.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "canvas/canvas.h"
#include "tests/support/test_canvas.h"

float FuzzReader::RawFloat() {
    uint32_t bits = U32();
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

float FuzzReader::Coord(int32_t extent, bool wild) {
    if (wild) return RawFloat();
    uint8_t kind = Byte();
    if ((kind & 7) == 7) return (float)(int16_t)U16() + Byte() / 256.0f;
    int32_t whole = Int(-24, extent + 24);
    // Taking off half centres the fraction on the whole pixel: whole 10 gives 9.5 with byte 0 and
    // exactly 10 with byte 128.
    return (float)whole + Byte() / 256.0f - 0.5f;
}

int32_t FuzzReader::Position(int32_t extent) {
    uint8_t kind = Byte();
    if ((kind & 7) == 7) return (int32_t)U32();
    return Int(-40, extent + 40);
}

int32_t FuzzReader::Mode() {
    uint8_t m = Byte();
    // 240 is 20 times 12, so 0..11 come up equally often.
    if (m < 240) return m % 12;
    return (int32_t)U32();
}

static const int WIDTHS[] = {8, 16, 24, 64, 136, 4104};
static const int HEIGHTS[] = {1, 2, 5, 17, 48, 70};

void SetUpFuzzCanvas(FuzzReader& in) {
    uint8_t size = in.Byte();
    int w = WIDTHS[size % 6];
    // A size byte of 40 gives width 136 (40 % 6 = 4) and height 1 (40 / 6 % 6 = 0).
    int h = HEIGHTS[size / 6 % 6];
    if (w > 1000 && h > 5) h = 5;  // keep the per-input scan small
    if (!canvas.pixels || canvas.width != w || canvas.height != h) MakeTestCanvas(w, h, OUTSIDE_VALUE);
    for (size_t i = 0; i < (size_t)w * h; i++) canvas.pixels[i] = OUTSIDE_VALUE;

    // Corners a little beyond the canvas, in any order: some viewports are
    // narrower than the canvas, some empty. Wilder corners are fuzz_viewport's.
    if (in.Byte() % 3 == 0) {
        // A left of -1 selects the whole canvas, as it also does when l below comes out as -1.
        SetViewport(-1, 0, 0, 0);
    } else {
        int32_t l = in.Int(-3, w + 2), t = in.Int(-3, h + 2);
        int32_t r = in.Int(-3, w + 2), b = in.Int(-3, h + 2);
        SetViewport(l, t, r, b);
    }
    if (!canvas.viewFirstPixel) return;  // an empty viewport: nothing to fill
    Argb base = in.U32();
    uint32_t vary = in.U32();
    for (int y = 0; y <= canvas.viewMaxY; y++) {
        Argb* row = (Argb*)canvas.rowTable[y];
        // Only bits set in vary can differ between pixels; 0 gives a flat colour.
        for (int x = 0; x <= canvas.viewMaxX; x++)
            row[x] = base ^ (((uint32_t)x * 0x9E3779B1u + (uint32_t)y * 0x85EBCA77u) & vary);
    }
}

void CheckFuzzCanvas(const char* what) {
    if (!GuardsIntact()) {
        fprintf(stderr, "%s wrote into the guard bytes around the canvas\n", what);
        abort();
    }
    int changed = ChangedOutsideViewport(OUTSIDE_VALUE);
    if (changed) {
        const CanvasViewport& v = canvas.viewport;
        fprintf(stderr, "%s changed %d pixels outside the viewport (%d, %d)-(%d, %d) of a %d x %d canvas\n",
                what, changed, v.left, v.top, v.right, v.bottom, canvas.width, canvas.height);
        abort();
    }
}
