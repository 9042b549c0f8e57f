// SetViewport with any four corners: the stored rectangle and every derived
// value follow the clamp rule (computed here on its own), and the drawing
// primitives then touch nothing outside the viewport, nothing at all when the
// corners leave it empty; under a row clip from the input (any range, marks or
// none), nothing in the viewport's rows outside it either.
#include <stdio.h>
#include <stdlib.h>
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "fuzz/fuzz_support.h"
#include "base/settings.h"
#include "tests/support/test_canvas.h"
#include "vector/path.h"
#include "vector/shapes.h"

static void Fail(const char* what) {
    fprintf(stderr, "SetViewport: %s\n", what);
    abort();
}

// The viewport as the last primitive left it, for the rows the clip keeps out.
static Argb kept[1024 * 1024];
static uint8_t marks[1024];

static void KeepViewport() {
    if (!canvas.viewFirstPixel) return;
    for (int32_t y = 0; y <= canvas.viewMaxY; y++)
        for (int32_t x = 0; x <= canvas.viewMaxX; x++)
            kept[(size_t)y * canvas.viewWidth + x] = ((const Argb*)canvas.rowTable[y])[x];
}

static void CheckRowsOutsideClip(const char* what) {
    CheckFuzzCanvas(what);
    if (!canvas.viewFirstPixel) return;
    for (int32_t y = 0; y <= canvas.viewMaxY; y++) {
        if (RowInClip(y)) continue;
        for (int32_t x = 0; x <= canvas.viewMaxX; x++)
            if (kept[(size_t)y * canvas.viewWidth + x] != ((const Argb*)canvas.rowTable[y])[x]) {
                fprintf(stderr, "%s: row %d changed outside the row clip\n", what, y);
                abort();
            }
    }
    KeepViewport();
}

static void CheckDerived(int64_t l, int64_t t, int64_t r, int64_t b) {
    const Canvas& c = canvas;
    if (l > r || t > b) {
        // Corners wholly off the canvas: any empty rectangle will do, with no rows.
        if (c.viewport.left <= c.viewport.right && c.viewport.top <= c.viewport.bottom)
            Fail("corners off the canvas give a viewport that is not empty");
        if (c.viewFirstPixel) Fail("an empty viewport has a first pixel");
        return;
    }
    if (c.viewport.left != l || c.viewport.top != t || c.viewport.right != r || c.viewport.bottom != b)
        Fail("stored rectangle differs from the clamp rule");
    if (c.viewMaxX != r - l || c.viewMaxY != b - t || c.viewWidth != r - l + 1 || c.viewHeight != b - t + 1 ||
        c.viewPixelCount != (r - l + 1) * (b - t + 1))
        Fail("wrong size fields");
    if (c.viewEdgeX != (float)(r - l) + 0.5f || c.viewEdgeY != (float)(b - t) + 0.5f) Fail("wrong edges");
    if (c.viewFullRows != (r - l + 1 == c.width) || c.rowStride != -4 * c.width) Fail("wrong row fields");
    if (c.matchesScreen != (c.width == shellSettings.screenWidth && c.height == shellSettings.screenHeight))
        Fail("wrong matchesScreen");
    for (int64_t y = 0; y <= b - t; y++) {
        const uint8_t* want = (const uint8_t*)c.pixels + ((c.height - 1 - (t + y)) * c.width + l) * 4;
        if (c.rowTable[y] != want) Fail("wrong row table entry");
    }
    if (c.viewFirstPixel != c.rowTable[b - t]) Fail("wrong first pixel");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in = {data, size, 0};
    SetUpFuzzCanvas(in);  // a canvas, then the corners under test replace its viewport
    for (size_t i = 0; i < (size_t)canvas.width * canvas.height; i++) canvas.pixels[i] = OUTSIDE_VALUE;
    int32_t corner[4];
    uint8_t kinds = in.Byte();
    for (int k = 0; k < 4; k++) {
        int extent = k % 2 ? canvas.height : canvas.width;
        switch (kinds >> (2 * k) & 3) {
        case 0: corner[k] = in.Int(-3, extent + 3); break;
        case 1: corner[k] = in.Int(-3, extent + 3); break;
        case 2: corner[k] = in.Int(INT32_MIN, INT32_MIN + 3) + in.Int(0, 1) * (INT32_MAX - 3); break;
        default: corner[k] = (int32_t)in.U32(); break;
        }
    }
    SetViewport(corner[0], corner[1], corner[2], corner[3]);
    int64_t l, t, r, b;
    if (corner[0] == -1) {
        l = 0, t = 0, r = canvas.width - 1, b = canvas.height - 1;
    } else {
        l = corner[0] < corner[2] ? corner[0] : corner[2];
        r = corner[0] < corner[2] ? corner[2] : corner[0];
        t = corner[1] < corner[3] ? corner[1] : corner[3];
        b = corner[1] < corner[3] ? corner[3] : corner[1];
        if (l < 0) l = 0;
        if (t < 0) t = 0;
        if (r > canvas.width - 1) r = canvas.width - 1;
        if (b > canvas.height - 1) b = canvas.height - 1;
    }
    CheckDerived(l, t, r, b);

    // A row clip, then every primitive once, at places chosen from the input.
    uint8_t clip = in.Byte();
    if (clip % 3 != 0) {
        int32_t top = in.Int(-3, canvas.viewHeight + 3), bottom = in.Int(-3, canvas.viewHeight + 3);
        for (int32_t y = 0; y < canvas.viewHeight && y < 1024; y++) marks[y] = (in.Byte() & 3) != 0;
        SetRowClip(top, bottom, clip % 3 == 2 && canvas.viewHeight <= 1024 ? marks : nullptr);
    }
    KeepViewport();
    Argb colour = in.U32();
    int32_t mode = in.Mode();
    int32_t maxX = canvas.viewFirstPixel ? canvas.viewMaxX : canvas.width;
    int32_t maxY = canvas.viewFirstPixel ? canvas.viewMaxY : canvas.height;
    FillRectangle({-10, -10, maxX + 10, maxY + 10}, colour, mode);
    CheckRowsOutsideClip("FillRectangle");
    ClearViewport();  // the whole viewport, whatever the clip
    CheckFuzzCanvas("ClearViewport");
    KeepViewport();
    DrawDisc(in.Int(-8, maxX + 8), in.Int(-8, maxY + 8), in.Int(0, 4000) / 100.0f, colour, mode);
    CheckRowsOutsideClip("DrawDisc");
    PathMoveTo(in.Coord(maxX, false), in.Coord(maxY, false));
    for (int k = in.Byte() % 6 + 2; k > 0; k--) PathLineTo(in.Coord(maxX, false), in.Coord(maxY, false));
    PathFill(colour, mode);
    CheckRowsOutsideClip("PathFill");
    FillRoundedRect(in.Coord(maxX, false), in.Coord(maxY, false), in.Coord(maxX, false), in.Coord(maxY, false),
                    in.Int(0, 3000) / 100.0f, colour, mode);
    CheckRowsOutsideClip("FillRoundedRect");
    static Argb source[64 * 80];
    int32_t bx = in.Int(-70, maxX), by = in.Int(-90, maxY);
    BlitPixels({bx, by, bx + 63, by + 79}, source, mode, -1);
    BlitPixels({-5, -5, 58, 74}, source, mode, -1);
    CheckRowsOutsideClip("BlitPixels");
    ClearRowClip();
    return 0;
}
