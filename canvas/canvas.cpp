// The canvas record, its viewport and row table, and the whole-area clears.
#include "canvas/canvas.h"
#include <emmintrin.h>
#include <stdlib.h>
#include "canvas/rect_draw.h"
#include "base/memory.h"
#include "base/pacer.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/timers.h"

// Holds the one canvas record and derives from its size, pixel memory and viewport the values that
// drawing reads directly. SetScreenSize fixes the size, CreateCanvas obtains the back buffer, and
// SetViewport then rebuilds the extents, stride and row table, so it has to run again whenever the
// pixel memory or size changes. A null viewFirstPixel marks a canvas with nothing to draw into.
// PresentFrame ends each frame: it paces, then copies the whole viewport, the changed rows or
// nothing.
Canvas canvas;
__thread RowClip rowClip = {0, -1, nullptr};

void ResetViewport() { canvas.viewport = VIEWPORT_UNSET; }

void SetScreenSize(int width, int height) {
    if (width == USE_SCREEN_SIZE) PlatformScreenSize(&width, &height);
    if (width > MAX_CANVAS_SIDE) width = MAX_CANVAS_SIDE;
    if (height > MAX_CANVAS_SIDE) height = MAX_CANVAS_SIDE;
    // Width 1366 leaves 6 over and becomes 1368. The limit is itself a multiple of 8, so rounding
    // after the cut cannot pass it.
    if (width % 8 != 0) width += 8 - width % 8;
    shellSettings.screenWidth = canvas.width = width;
    shellSettings.screenHeight = canvas.height = height;
}

// Stores count pixels from a 16-byte-aligned address, four at a time.
static void FillBlock(Argb* first, Argb color, size_t count) {
    __m128i c = _mm_set1_epi32((int)color);
    // Cut to whole 16-byte blocks, so up to three trailing pixels would be left unwritten; callers
    // pass full-width rows, whose width is a multiple of 8.
    size_t bytes = count * 4u & ~(size_t)15;
    uint8_t* p = (uint8_t*)first;
    for (size_t i = 0; i < bytes; i += 16) _mm_store_si128((__m128i*)(p + i), c);
}

void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Only left is tested: -1, as in VIEWPORT_UNSET, selects the whole canvas whatever the other
    // three hold.
    if (left == -1) {
        left = 0;
        top = 0;
        right = canvas.width - 1;
        bottom = canvas.height - 1;
    } else {
        if (left > right) { int32_t t = left; left = right; right = t; }
        if (top > bottom) { int32_t t = top; top = bottom; bottom = t; }
        if (left < 0) left = 0;
        if (top < 0) top = 0;
        if (right > canvas.width - 1) right = canvas.width - 1;
        if (bottom > canvas.height - 1) bottom = canvas.height - 1;
    }
    // A rectangle wholly off the canvas clamps to nothing: an empty viewport
    // (no rows, every primitive clips everything away).
    if (left > right || top > bottom) {
        // On a canvas 640 wide, 700..800 is cut to 700..639 and becomes 700..699, which gives
        // viewMaxX -1 and viewWidth 0.
        right = left - 1;
        bottom = top - 1;
    }
    canvas.viewport = {left, top, right, bottom};
    canvas.viewMaxX = right - left;
    canvas.viewWidth = canvas.viewMaxX + 1;
    canvas.viewMaxY = bottom - top;
    canvas.viewHeight = canvas.viewMaxY + 1;
    canvas.viewPixelCount = (int64_t)canvas.viewWidth * canvas.viewHeight;
    canvas.rowStride = -4 * canvas.width;
    canvas.viewEdgeX = (float)canvas.viewMaxX + 0.5f;
    canvas.viewEdgeY = (float)canvas.viewMaxY + 0.5f;
    // Must follow the new viewMaxY, which the clip is cut to. It resets the calling thread's clip
    // only.
    ClearRowClip();
    canvas.viewFullRows = canvas.viewWidth == canvas.width;
    canvas.matchesScreen =
        canvas.width == shellSettings.screenWidth && canvas.height == shellSettings.screenHeight;
    // A rectangle wholly off the canvas leaves no rows; keep the table empty then.
    if (canvas.viewHeight <= 0 || canvas.viewWidth <= 0 || !canvas.pixels) {
        canvas.viewFirstPixel = nullptr;
        return;
    }
    // Sized by the canvas height, not the viewport's, so later viewports on the same canvas reuse
    // the table. Old entries need no copying because all rows in use are refilled below.
    if (canvas.rowTableCapacity < canvas.height) {
        AlignedFree(canvas.rowTable);
        canvas.rowTable = (uint8_t**)AlignedAlloc16((unsigned)(sizeof(uint8_t*) * (size_t)canvas.height), 0);
        canvas.rowTableCapacity = canvas.rowTable ? canvas.height : 0;
        if (!canvas.rowTable) {
            canvas.viewFirstPixel = nullptr;  // reported; no rows: drawing refuses silently
            return;
        }
    }
    // Memory runs bottom-up, so canvas row top lies height - 1 - top rows above the lowest
    // address. With 640 × 480, left 20 and top 10, that is memory row 469 and byte offset (469 *
    // 640 + 20) * 4 = 1200720.
    uint8_t* p = (uint8_t*)canvas.pixels + ((size_t)(canvas.height - 1 - top) * canvas.width + left) * 4;
    for (int32_t y = 0; y <= canvas.viewMaxY; y++) {
        canvas.rowTable[y] = p;
        p -= (size_t)canvas.width * 4;
    }
    canvas.viewFirstPixel = canvas.rowTable[canvas.viewMaxY];
}

void SetRowClip(int32_t top, int32_t bottom, const uint8_t* rows) {
    rowClip.top = top < 0 ? 0 : top;
    rowClip.bottom = bottom > canvas.viewMaxY ? canvas.viewMaxY : bottom;
    rowClip.rows = rows;
}

void ClearRowClip() { SetRowClip(0, canvas.viewMaxY, nullptr); }

void ClearViewport() {
    if (!canvas.pixels || !canvas.viewFirstPixel) return;  // released, or an empty viewport
    // Full-width rows are contiguous, so one aligned fill upward from the lowest address covers
    // them. Narrower ones start at the top row and step down by the negative stride.
    if (canvas.viewFullRows)
        FillBlock((Argb*)canvas.viewFirstPixel, canvas.backgroundColor, (size_t)canvas.viewPixelCount);
    else
        FillKernelCopy(canvas.rowTable[0], canvas.backgroundColor, canvas.viewWidth, canvas.viewHeight,
                       canvas.rowStride);
}

int CreateCanvas() {
    ReleaseBackBuffer();
    if (!CreateBackBuffer()) return 0;
    const CanvasViewport& v = canvas.viewport;
    // The new buffer has new addresses, so the row table is rebuilt even though the viewport is
    // the same.
    SetViewport(v.left, v.top, v.right, v.bottom);
    if (shellSettings.intro)
        ShowIntro();
    else if (canvas.pixels)
        FillBlock(canvas.pixels, canvas.backgroundColor,
                  (size_t)(uint32_t)shellSettings.screenWidth * (uint32_t)shellSettings.screenHeight);
    return 1;
}

int32_t canvasUnchanged = 0;
const uint8_t* changedViewRows = nullptr;

// Changed rows as bands: rows apart by no more than this go in one band, and
// past the last band the rest go in it too.
static const int32_t ROWS_MERGED_ACROSS = 16;
static int32_t rowBands[2 * MAX_BLIT_BANDS];

static void BlitChangedRows(const uint8_t* changed) {
    const CanvasViewport& v = canvas.viewport;
    int bands = 0;
    int32_t y = 0;
    while (y < canvas.viewHeight) {
        if (!changed[y]) {
            y++;
            continue;
        }
        int32_t first = y, last = y;
        // Marked rows 3 and 19 share a band (19 - 3 = 16), while 3 and 20 do not. The last
        // available band runs on to the viewport's end, so rowBands cannot overflow.
        for (y++; y < canvas.viewHeight && (y - last <= ROWS_MERGED_ACROSS || bands == MAX_BLIT_BANDS - 1); y++)
            if (changed[y]) last = y;
        // Each band is a pair: its first row in canvas coordinates, then its row count.
        rowBands[2 * bands] = v.top + first;
        rowBands[2 * bands + 1] = last - first + 1;
        bands++;
        y = last + 1;
    }
    if (bands) BlitRowsToWindow(v.left, canvas.viewWidth, rowBands, bands);
}

void PresentFrame() {
    PlatformSafePoint();
    framePacer.coarseWait = canvasUnchanged;
    if (framePacer.enabled) {
        PaceFrame();
        BeginFrame();
    }
    const uint8_t* changed = changedViewRows;
    // Taken and cleared before any return, so the marks never carry over to a later frame.
    changedViewRows = nullptr;
    if (canvasUnchanged)
        canvasUnchanged = 0;
    else if (!canvas.matchesScreen || canvas.viewWidth <= 0 || canvas.viewHeight <= 0)
        return;
    else if (changed)
        BlitChangedRows(changed);
    else
        BlitToWindow(canvas.viewport.left, canvas.viewport.top, canvas.viewWidth, canvas.viewHeight);
}

void ShutdownGraphics() {
    ReleaseBackBuffer();
    ReleasePacerClock();
}
