// FillRectangle and BlitPixels: clip to the viewport and the row clip once,
// pick the mode's kernel once from the blend-mode table, and let the kernel run the rows.
#include "canvas/rect_draw.h"
#include <stddef.h>
#include "canvas/canvas.h"
#include "canvas/blend_routines.h"

// The first row from `from` on (at most bottom + 1) that the row clip's marks
// leave, and in *to the last of the rows after it that they leave too; all
// rows at once without marks.
static int32_t NextClipRows(int32_t from, int32_t bottom, int32_t* to) {
    const uint8_t* marks = canvas.clipRows;
    if (!marks) {
        *to = bottom;
        return from;
    }
    while (from <= bottom && !marks[from]) from++;
    int32_t last = from;
    while (last < bottom && marks[last + 1]) last++;
    *to = last;
    return from;
}

void FillRectangle(ViewRect rect, Argb color, int32_t mode) {
    if (!canvas.pixels || !canvas.viewFirstPixel) return;  // no back buffer, or an empty viewport
    int32_t left = rect.left < 0 ? 0 : rect.left;
    int32_t top = rect.top < canvas.clipTop ? canvas.clipTop : rect.top;
    int32_t right = rect.right > canvas.viewMaxX ? canvas.viewMaxX : rect.right;
    int32_t bottom = rect.bottom > canvas.clipBottom ? canvas.clipBottom : rect.bottom;
    if (left > right || top > bottom) return;
    int32_t width = right - left + 1;
    const BlendRoutines& kernels = BlendRoutinesFor(mode);
    int32_t up = -canvas.rowStride;
    for (int32_t from = top, to; (from = NextClipRows(from, bottom, &to)) <= bottom; from = to + 1) {
        // The rows run upwards in memory, from the bottom one, which lies
        // lowest: the hardware prefetcher follows ascending addresses best.
        // Each pixel is combined on its own, so the order changes no result.
        uint8_t* first = canvas.rowTable[to] + (size_t)left * 4;
        if (width == 1)
            kernels.column(first, color, to - from + 1, up);
        else
            kernels.fill(first, color, width, to - from + 1, up);
    }
}

void BlitPixels(ViewRect rect, const Argb* src, int32_t mode, int32_t srcPitch) {
    if (!canvas.pixels || !canvas.viewFirstPixel || !src) return;
    // 64-bit arithmetic: the width and the skipped amounts of a rectangle with
    // extreme corners do not fit in 32 bits.
    int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    int64_t pitch = srcPitch == -1 ? right - left + 1 : srcPitch;
    int64_t skipX = 0, skipY = 0;
    if (left < 0) { skipX = -left; left = 0; }
    if (right > canvas.viewMaxX) right = canvas.viewMaxX;
    if (top < canvas.clipTop) { skipY = canvas.clipTop - top; top = canvas.clipTop; }
    if (bottom > canvas.clipBottom) bottom = canvas.clipBottom;
    if (left > right || top > bottom) return;
    int32_t width = (int32_t)(right - left + 1), height = (int32_t)(bottom - top + 1);
    // A source reaching past the address space cannot exist; the kernels take
    // the pitch in 32 bits.
    const int64_t MAX_PIXELS = PTRDIFF_MAX / 4;
    int64_t pitchSize = pitch < 0 ? -pitch : pitch, rowsToLast = skipY + height - 1;
    if (height > 1 && (pitch > INT32_MAX || pitch <= INT32_MIN)) return;
    if (skipX > MAX_PIXELS || (rowsToLast && pitchSize > (MAX_PIXELS - skipX) / rowsToLast)) return;
    // Rows top first, in the source's order; the kernel prefetches the next
    // rows of both (walking the canvas upwards instead, with the source
    // backwards, measured no faster).
    const BlitKernel blit = BlendRoutinesFor(mode).blit;
    for (int32_t from = (int32_t)top, to; (from = NextClipRows(from, (int32_t)bottom, &to)) <= bottom; from = to + 1) {
        const Argb* firstSrc = src + (ptrdiff_t)((skipY + from - top) * pitch + skipX);
        int32_t rows = to - from + 1;
        blit(canvas.rowTable[from] + (size_t)left * 4, firstSrc, rows > 1 ? (int32_t)pitch : 0, width, rows,
             canvas.rowStride);
    }
}
