// ApplyBrush with any pointer position and radius, on fields of several sizes
// (none, one string, many; the viewport narrower than the canvas), then the
// field's frame and its drawing, which must stay inside the viewport.
#include "canvas/canvas.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/field_internal.h"
#include "toy/render_internal.h"
#include "toy/toy.h"

static const int WIDTHS[] = {8, 64, 136, 320};
static const int HEIGHTS[] = {40, 64, 100, 170};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in = {data, size, 0};
    uint8_t shape = in.Byte();
    int w = WIDTHS[shape % 4], h = HEIGHTS[shape / 4 % 4];
    if (!canvas.pixels || canvas.width != w || canvas.height != h) MakeTestCanvas(w, h, OUTSIDE_VALUE);
    for (size_t i = 0; i < (size_t)w * h; i++) canvas.pixels[i] = OUTSIDE_VALUE;
    if (shape & 0x10)
        SetViewport(in.Int(0, w - 1), in.Int(0, h - 1), in.Int(0, w - 1), in.Int(0, h - 1));
    else
        SetViewport(-1, 0, 0, 0);
    AllocateWaveField();
    waveField.brushForce = (float)in.Int(-8, 8) / 4;
    waveField.showDots = in.Byte() & 1;
    BuildRowColors(in.U32(), in.U32());
    // A radius beyond the brush's bound costs its widest square (millions of
    // cells), so an input has at most one, first, when it asks with 0xA5.
    bool extreme = in.Byte() == 0xA5;
    for (int op = 0; op < 8 && in.More(); op++) {
        int32_t x = in.Position(canvas.viewMaxX), y = in.Position(canvas.viewMaxY);
        int32_t radius;
        uint8_t kind = in.Byte() % 2;
        if (op == 0 && extreme) kind = 2 + kind;
        switch (kind) {
        case 0: radius = in.Int(-2, 30); break;
        case 1: radius = in.Int(0, 100); break;
        case 2: radius = in.Byte() & 1 ? in.Int(INT32_MAX - 2, INT32_MAX) : in.Int(INT32_MIN, INT32_MIN + 2); break;
        default: radius = (int32_t)in.U32(); break;
        }
        ApplyBrush(x, y, radius);
        StepWaveField();
    }
    DrawWaveField();
    CheckFuzzCanvas("ApplyBrush and DrawWaveField");
    return 0;
}
