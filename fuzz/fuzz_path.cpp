// Paths and polygon fills: any number of subpaths of any float points (NaNs,
// infinities and huge values when the input asks for them), filled in any
// mode, some with thousands of points or pixels wider than a coverage run.
#include <math.h>
#include "canvas/canvas.h"
#include "fuzz/fuzz_support.h"
#include "vector/path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in = {data, size, 0};
    SetUpFuzzCanvas(in);
    const bool wild = in.Byte() % 4 == 0;
    const int32_t w = canvas.viewFirstPixel ? canvas.viewMaxX : canvas.width;
    const int32_t h = canvas.viewFirstPixel ? canvas.viewMaxY : canvas.height;
    int budget = 20000;  // points per input, so that one input stays quick
    for (int op = 0; op < 200 && in.More(); op++) {
        uint8_t kind = in.Byte();
        switch (kind % 8) {
        case 0: PathMoveTo(in.Coord(w, wild), in.Coord(h, wild)); break;
        case 1: case 2: case 3: PathLineTo(in.Coord(w, wild), in.Coord(h, wild)); break;
        case 4: {
            // A long zigzag: grows the point list and fills many cells.
            int count = in.U16() % 5000 + 1;
            if (count > budget) count = budget;
            budget -= count;
            float x0 = in.Coord(w, wild), y0 = in.Coord(h, wild), dx = in.Coord(8, false) / 8,
                  dy = in.Coord(h, false);
            for (int i = 0; i < count; i++) PathLineTo(x0 + dx * i, y0 + (i & 1 ? dy : 0));
            break;
        }
        case 5: {
            // A regular polygon, possibly self-intersecting (a star).
            int count = in.Byte() % 64 + 3, step = in.Byte() % 7 + 1;
            float cx = in.Coord(w, wild), cy = in.Coord(h, wild), r = in.Coord(2 * (w + h), false);
            for (int i = 0; i < count; i++) {
                double a = 6.283185307179586 * i * step / count;
                float x = cx + r * (float)cos(a), y = cy + r * (float)sin(a);
                if (i)
                    PathLineTo(x, y);
                else
                    PathMoveTo(x, y);
            }
            break;
        }
        case 6: FlushSubpath(); break;
        default: PathFill(in.U32(), in.Mode()); break;
        }
    }
    PathFill(in.U32(), in.Mode());  // leaves nothing pending for the next input
    CheckFuzzCanvas("PathFill");
    return 0;
}
