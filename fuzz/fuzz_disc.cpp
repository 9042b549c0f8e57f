// Discs of any centre, radius and mode: the single-pixel case, the 3 x 3 case,
// the octant walk, wholly inside, partly and wholly outside the viewport.
#include "canvas/canvas.h"
#include "canvas/disc.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in = {data, size, 0};
    SetUpFuzzCanvas(in);
    const int32_t w = canvas.viewFirstPixel ? canvas.viewMaxX : canvas.width;
    const int32_t h = canvas.viewFirstPixel ? canvas.viewMaxY : canvas.height;
    for (int op = 0; op < 32 && in.More(); op++) {
        int32_t cx = in.Position(w), cy = in.Position(h);
        float r;
        switch (in.Byte() % 4) {
        case 0: r = in.Int(0, 400) / 200.0f; break;         // up to 2: the small cases
        case 1: r = in.Int(0, 8000) / 100.0f; break;        // up to 80
        case 2: r = in.Int(0, 1 << 24) / 256.0f; break;     // up to 65536
        default: r = in.RawFloat(); break;                  // negative, NaN, infinite, huge
        }
        DrawDisc(cx, cy, r, in.U32(), in.Mode());
    }
    CheckFuzzCanvas("DrawDisc");
    return 0;
}
