// Rounded rectangles of any edges and radius, in any mode, sometimes with a
// subpath left pending before them (it is filled with the rectangle).
#include "canvas/canvas.h"
#include "fuzz/fuzz_support.h"
#include "vector/path.h"
#include "vector/shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in = {data, size, 0};
    SetUpFuzzCanvas(in);
    const bool wild = in.Byte() % 4 == 0;
    const int32_t w = canvas.viewFirstPixel ? canvas.viewMaxX : canvas.width;
    const int32_t h = canvas.viewFirstPixel ? canvas.viewMaxY : canvas.height;
    for (int op = 0; op < 16 && in.More(); op++) {
        if (in.Byte() % 4 == 0) {
            PathMoveTo(in.Coord(w, wild), in.Coord(h, wild));
            PathLineTo(in.Coord(w, wild), in.Coord(h, wild));
            PathLineTo(in.Coord(w, wild), in.Coord(h, wild));
        }
        float left = in.Coord(w, wild), top = in.Coord(h, wild), right = in.Coord(w, wild),
              bottom = in.Coord(h, wild);
        float radius;
        switch (in.Byte() % 3) {
        case 0: radius = in.Int(0, 6400) / 64.0f; break;
        case 1: radius = in.Int(0, 3000000) / 1000.0f; break;  // past 2000: the most segments
        default: radius = in.RawFloat(); break;
        }
        FillRoundedRect(left, top, right, bottom, radius, in.U32(), in.Mode());
    }
    PathFill(0, 1);  // a subpath left pending by a culled rectangle goes
    CheckFuzzCanvas("FillRoundedRect");
    return 0;
}
