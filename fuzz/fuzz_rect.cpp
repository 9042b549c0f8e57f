// FillRectangle and BlitPixels with any rectangle, colour, mode and pitch.
// The blit's source is exactly the pixels that the clipped rectangle may read,
// so a read outside them is a heap overflow; in the copy mode the viewport must
// also show exactly the clipped rectangle, computed here from the clip rule.
#include <stdio.h>
#include <stdlib.h>
#include <vector>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "fuzz/fuzz_support.h"

struct Clip {
    int64_t left, top, right, bottom, skipX, skipY;
    bool empty;
};

static Clip ClipToViewport(ViewRect r) {
    Clip c = {r.left, r.top, r.right, r.bottom, 0, 0, false};
    if (c.left < 0) { c.skipX = -c.left; c.left = 0; }
    if (c.top < 0) { c.skipY = -c.top; c.top = 0; }
    if (c.right > canvas.viewMaxX) c.right = canvas.viewMaxX;
    if (c.bottom > canvas.viewMaxY) c.bottom = canvas.viewMaxY;
    c.empty = !canvas.viewFirstPixel || c.left > c.right || c.top > c.bottom;
    return c;
}

static ViewRect TakeRect(FuzzReader& in) {
    ViewRect r;
    r.left = in.Position(canvas.viewMaxX);
    r.top = in.Position(canvas.viewMaxY);
    r.right = in.Position(canvas.viewMaxX);
    r.bottom = in.Position(canvas.viewMaxY);
    return r;
}

static std::vector<Argb> Snapshot() {
    std::vector<Argb> v;
    if (!canvas.viewFirstPixel) return v;
    for (int y = 0; y <= canvas.viewMaxY; y++)
        for (int x = 0; x <= canvas.viewMaxX; x++) v.push_back(((Argb*)canvas.rowTable[y])[x]);
    return v;
}

static Argb ViewPixel(int x, int y) { return ((Argb*)canvas.rowTable[y])[x]; }

static void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

static void FuzzFill(FuzzReader& in) {
    ViewRect r = TakeRect(in);
    Argb colour = in.U32();
    int32_t mode = in.Mode();
    std::vector<Argb> before = Snapshot();
    FillRectangle(r, colour, mode);
    CheckFuzzCanvas("FillRectangle");
    if ((mode < 1 || mode > 10 || mode == BLEND_COPY) && canvas.viewFirstPixel) {
        Clip c = ClipToViewport(r);
        size_t i = 0;
        for (int y = 0; y <= canvas.viewMaxY; y++)
            for (int x = 0; x <= canvas.viewMaxX; x++, i++) {
                bool inside = !c.empty && x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                if (ViewPixel(x, y) != (inside ? colour : before[i])) Fail("FillRectangle copy: wrong pixel");
            }
    }
}

static int32_t TakePitch(FuzzReader& in, int64_t width) {
    switch (in.Byte() % 6) {
    case 0: return -1;
    case 1: return (int32_t)width;
    case 2: return (int32_t)(width + in.Byte());
    case 3: return in.Int(-40, 40);
    default: return (int32_t)in.U32();
    }
}

static void FuzzBlit(FuzzReader& in) {
    ViewRect r = TakeRect(in);
    int32_t mode = in.Mode();
    int64_t rectWidth = (int64_t)r.right - r.left + 1;
    int32_t srcPitch = TakePitch(in, rectWidth);
    if (srcPitch == -1 && (rectWidth > INT32_MAX || rectWidth < INT32_MIN)) srcPitch = 0;
    int64_t pitch = srcPitch == -1 ? rectWidth : srcPitch;
    Clip c = ClipToViewport(r);
    if (c.empty) {
        // Nothing may be read: any address will do, even one that is not there.
        std::vector<Argb> before = Snapshot();
        static const Argb nothing[1] = {0};
        BlitPixels(r, nothing, mode, srcPitch);
        CheckFuzzCanvas("BlitPixels (empty)");
        if (Snapshot() != before) Fail("BlitPixels drew a rectangle that lies outside the viewport");
        return;
    }
    int64_t width = c.right - c.left + 1, height = c.bottom - c.top + 1;
    // Pixel offsets, relative to src, of the first read and of the lowest and
    // highest pixel the clipped rectangle reads.
    if (c.skipY && (pitch > (int64_t)1 << 36 || pitch < -((int64_t)1 << 36))) return;
    int64_t first = c.skipY * pitch + c.skipX;
    if (first > (int64_t)1 << 38 || first < -((int64_t)1 << 38)) return;  // no such source can exist
    if (height == 1) pitch = 0;  // a single row reads no second row
    int64_t lastRow = (height - 1) * pitch;
    int64_t low = first + (lastRow < 0 ? lastRow : 0);
    int64_t high = first + (lastRow > 0 ? lastRow : 0) + width - 1;
    if (high - low + 1 > (1 << 22)) return;
    std::vector<Argb> source((size_t)(high - low + 1));
    uint32_t seed = in.U32();
    for (size_t i = 0; i < source.size(); i++) source[i] = seed ^ (uint32_t)(i * 0x2545F491u);
    // src is only ever offset by the blit, never read at this address itself.
    const Argb* src = (const Argb*)((uintptr_t)source.data() - (uintptr_t)(low * 4));
    std::vector<Argb> before = Snapshot();
    if (getenv("UNDAREL_FUZZ_TRACE"))
        fprintf(stderr, "viewport (%d %d %d %d) BlitPixels({%d, %d, %d, %d}, src, %d, %d): source of %zu pixels, first read at %lld\n",
                canvas.viewport.left, canvas.viewport.top, canvas.viewport.right, canvas.viewport.bottom, r.left,
                r.top, r.right, r.bottom, mode, srcPitch, source.size(), (long long)(first - low));
    BlitPixels(r, src, mode, srcPitch);
    CheckFuzzCanvas("BlitPixels");
    if (mode < 1 || mode > 9 || mode == BLEND_COPY) {
        size_t i = 0;
        for (int y = 0; y <= canvas.viewMaxY; y++)
            for (int x = 0; x <= canvas.viewMaxX; x++, i++) {
                bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                Argb want = inside ? source[(size_t)(first + (y - c.top) * pitch + (x - c.left) - low)] : before[i];
                if (ViewPixel(x, y) != want) Fail("BlitPixels copy: wrong pixel");
            }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in = {data, size, 0};
    SetUpFuzzCanvas(in);
    for (int op = 0; op < 16 && in.More(); op++) {
        if (in.Byte() & 1)
            FuzzBlit(in);
        else
            FuzzFill(in);
    }
    return 0;
}
