// The one framebuffer: a bottom-up 32-bit back buffer, its viewport and the
// values derived from it that every drawing primitive reads directly.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

struct CanvasViewport {
    int32_t left, top, right, bottom;
};

const CanvasViewport VIEWPORT_UNSET = {-1, -1, -1, -1};

struct Canvas {
    int32_t width = 0;             // multiple of 8; also the pixels per memory row
    int32_t height = 0;
    Argb* pixels = nullptr;        // lowest address of the pixel memory, 16-byte aligned
    void* memoryDC = nullptr;      // the front end's handle of the back buffer; null when none
    Argb backgroundColor = 0xFF000000u;
    CanvasViewport viewport = VIEWPORT_UNSET;  // canvas coordinates, inclusive
    int32_t viewMaxX = 0;
    int32_t viewMaxY = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int64_t viewPixelCount = 0;        // wide: a hand-set canvas may pass 2^31 pixels
    float viewEdgeX = 0.0f;
    float viewEdgeY = 0.0f;
    int32_t viewFullRows = 0;
    int32_t matchesScreen = 0;
    int32_t rowStride = 0;             // bytes from viewport row y to row y + 1 (negative)
    uint8_t** rowTable = nullptr;      // address of viewport pixel (0, y), per row
    uint8_t* viewFirstPixel = nullptr; // lowest address among the viewport's pixels
    int32_t rowTableCapacity = 0;      // entries that rowTable has room for
};

extern Canvas canvas;

// The viewport rows that drawing may change (every primitive but the viewport
// clear keeps to them): top..bottom, and of those only the rows marked
// non-zero in `rows` unless it is null. The whole viewport unless narrowed.
// One per thread, so that helper threads can draw stripes of one picture; a
// new thread's keeps no row until it sets one.
struct RowClip {
    int32_t top;
    int32_t bottom;
    const uint8_t* rows;
};

extern __thread RowClip rowClip;

// The longest side of a canvas: larger sizes are cut to it, so that a row
// stays within 2^16 bytes * 4 and a canvas's bytes within 2^30.
const int32_t MAX_CANVAS_SIDE = 16384;

// Fixes the window and back-buffer size: width rounded up to a multiple of 8;
// USE_SCREEN_SIZE takes the display's size; each side cut to MAX_CANVAS_SIDE.
void SetScreenSize(int width, int height);
// A new back buffer (from the front end) under the current viewport; draws the
// intro or clears to the background.
int CreateCanvas();
void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Narrows the rows that drawing changes to top..bottom of the viewport (cut to
// it; top > bottom: none) and, with `rows` (one byte per viewport row, kept by
// the caller), to the rows marked in it, so that a picture can be redrawn in
// part; SetViewport widens them to the whole viewport again.
void SetRowClip(int32_t top, int32_t bottom, const uint8_t* rows);
// The whole viewport again.
void ClearRowClip();
// Whether drawing may change viewport row y.
static inline int RowInClip(int64_t y) {
    return y >= rowClip.top && y <= rowClip.bottom && (!rowClip.rows || rowClip.rows[y]);
}
void ClearViewport();
// Marks the viewport unset (start-up).
void ResetViewport();
// Set by the drawing when a frame left the canvas as it was: PresentFrame then
// only paces (the window still holds the picture for a repaint) and clears it.
extern int32_t canvasUnchanged;
// Set by the drawing like canvasUnchanged, for one frame: the viewport rows
// that may differ from the last frame presented are non-zero, and PresentFrame
// copies only those to the window. Null: the whole viewport.
extern const uint8_t* changedViewRows;

// Paces the frame (when pacing is on) and copies the viewport to the window.
void PresentFrame();
// The end of drawing: the back buffer and the pacer's clock released.
void ShutdownGraphics();
