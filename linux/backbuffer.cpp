// The back buffer of the Linux program: a heap block of the canvas's bottom-up
// rows, copied on every present to the window it draws into. In the SDL
// window frames go into the window's own surface (on X11 a shared-memory image
// of the window's visual, 32 bits a pixel: blue, green, red, pad, the back
// buffer's bytes), one copy a row, then to the screen: no renderer. An OpenGL
// renderer's streaming texture shows the same bytes (BLENDMODE_NONE), but where
// the display has no GPU (Mesa's llvmpipe) its upload costs several times the
// whole frame's drawing and a dozen busy threads.
#include <SDL.h>
#include <wchar.h>
#include <stdlib.h>
#include <string.h>
#include "base/errors.h"
#include "base/fault_injection.h"
#include "base/platform.h"
#include "base/settings.h"
#include "canvas/canvas.h"
#include "linux/front_end.h"
#include "linux/scale.h"
#include "media/frame_rate.h"

// The window's surface at the window's present size (SDL makes it anew
// after a resize); 0 when there is none.
int SdlPrepareSurface() {
    framesShown = 0;
    return sdlWindow && SDL_GetWindowSurface(sdlWindow) != nullptr;
}

static SDL_Rect shownBands[MAX_BLIT_BANDS];
// An enlarged row on its way to a window of another pixel format.
static uint32_t scaledRow[MAX_SHOWN_WIDTH];

// One window row: `repeat` copies the row above instead, for a row that shows
// the same canvas row.
static void ShowRow(uint8_t* dst, int pitch, int repeat, const uint32_t* src, int left, int right, int scale,
                    int same, uint32_t from, uint32_t to) {
    const size_t bytes = SDL_BYTESPERPIXEL(to);
    if (repeat) {
        memcpy(dst + (size_t)left * bytes, dst - pitch + (size_t)left * bytes, (size_t)(right - left) * bytes);
    } else if (frontEnd.shrink) {
        ShrinkRow(same ? (uint32_t*)dst : scaledRow, src, left, right, frontEnd.shrink);
        if (!same) SDL_ConvertPixels(right - left, 1, from, scaledRow + left, (right - left) * 4, to, dst + (size_t)left * bytes, pitch);
    } else if (same) {
        ScaleRow((uint32_t*)dst, src, left, right, scale);
    } else {
        const uint32_t* line = src;
        if (scale > 1) ScaleRow(scaledRow, src, left, right, scale), line = scaledRow;
        SDL_ConvertPixels(right - left, 1, from, line + left, (right - left) * 4, to, dst + (size_t)left * bytes, pitch);
    }
}

void ShowBand(uint8_t* window, int pitch, int y, int height, const uint8_t* pixels, int left, int right, int scale,
              int same, uint32_t from, uint32_t to) {
    // A reduced intro comes whole (the canvas's rows cover the window's).
    for (int row = y; row < y + height; row++) {
        const int shown = frontEnd.shrink ? (int)(((int64_t)row * frontEnd.shrink) >> 16) : row / scale;
        const uint32_t* src =
            (const uint32_t*)BackBufferRow(pixels, canvas.width, canvas.height, shown) + frontEnd.offsetX;
        ShowRow(window + (size_t)row * pitch, pitch, !frontEnd.shrink && row > y && row % scale, src, left, right, scale,
                same, from, to);
    }
}

void SdlPresent(const uint8_t* pixels, int x, int width, const int32_t* rows, int count) {
    SDL_Surface* surface = sdlWindow ? SDL_GetWindowSurface(sdlWindow) : nullptr;
    if (!surface || !pixels) return;
    const int scale = frontEnd.scale;
    int left, right;
    if (!WindowColumns(x, width, frontEnd.offsetX, scale, surface->w, &left, &right)) return;
    if (right > MAX_SHOWN_WIDTH) right = MAX_SHOWN_WIDTH;
    const Uint32 format = surface->format->format;
    // The back buffer's bytes as they are when the window's pixels are 32-bit
    // blue, green, red, pad (every 24-bit true-colour X visual); converted
    // otherwise, with alpha made opaque where the window has it (a 32-bit
    // visual, as on a 30-bit screen: the bands' alpha bytes are 0).
    const int same = format == SDL_PIXELFORMAT_RGB888;
    const Uint32 from = SDL_ISPIXELFORMAT_ALPHA(format) ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    int shown = 0;
    for (int i = 0; i < count && shown < MAX_BLIT_BANDS; i++) {
        int y = rows[2 * i] * scale, height = rows[2 * i + 1] * scale;
        if (!ClipBand(y, height, surface->h)) continue;
        ShowBand((uint8_t*)surface->pixels, surface->pitch, y, height, pixels, left, right, scale, same, from,
                 format);
        shownBands[shown++] = {left, y, right - left, height};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (shown) SDL_UpdateWindowSurfaceRects(sdlWindow, shownBands, shown);
    framesShown = 1;
}

int CreateBackBuffer() {
    ReleaseBackBuffer();
    const int w = shellSettings.screenWidth, h = shellSettings.screenHeight;
    frontEnd.offsetX = CanvasOffset(w, frontEnd.shrink ? ShrunkSide(frontEnd.width, frontEnd.shrink)
                                                       : ScaledSide(frontEnd.width, frontEnd.scale));
    void* pixels = nullptr;
    // The canvas's sides are capped (SetScreenSize): the size fits 32 bits.
    const size_t bytes = (size_t)w * (size_t)h * 4;
    if (w <= 0 || h <= 0 || AllocationRefused((unsigned)bytes, 0) || posix_memalign(&pixels, 16, bytes) != 0)
        return 0;  // the toy says "Out of memory"
    if (frontEnd.foreign ? !X11CreateImage(frontEnd.width, frontEnd.height) : !SdlPrepareSurface()) {
        free(pixels);
        // The SDL window's surface is no allocation of ours: its own error.
        if (!frontEnd.foreign) {
            wchar_t text[256];
            swprintf(text, 256, L"the window's surface cannot be had (%s)", SDL_GetError());
            ReportRuntimeError(text);
        }
        return 0;
    }
    canvas.pixels = (Argb*)pixels;
    return 1;
}

void ReleaseBackBuffer() {
    free(canvas.pixels);
    canvas.pixels = nullptr;
}

// The frame rate's box in the lower left corner of the window's part of the canvas.
static int PaintFrameRateInWindow(int32_t band[2], int* left, int* right) {
    return PaintFrameRate(frontEnd.offsetX, ScaledSide(frontEnd.height, frontEnd.scale), band, left, right);
}

static void Present(int x, int width, const int32_t* rows, int count) {
    if (frontEnd.foreign)
        X11Present((const uint8_t*)canvas.pixels, x, width, rows, count);
    else
        SdlPresent((const uint8_t*)canvas.pixels, x, width, rows, count);
}

void BlitRowsToWindow(int x, int width, const int32_t* rows, int count) {
    if (!canvas.pixels || count <= 0) return;
    if (x < 0) width += x, x = 0;
    if (x + width > canvas.width) width = canvas.width - x;
    if (width <= 0) return;
    // With --fps the frame rate's box goes as one more band, the columns
    // widened to hold it; past the last band that room comes from the last
    // two bands made one.
    int32_t withBox[2 * MAX_BLIT_BANDS];
    int left, right;
    if (PaintFrameRateInWindow(withBox, &left, &right)) {
        const int full = count > MAX_BLIT_BANDS - 1;
        if (full) count = MAX_BLIT_BANDS - 1;
        memcpy(withBox + 2, rows, (size_t)count * 2 * sizeof(int32_t));
        if (full) {
            const int32_t* last = rows + 2 * (MAX_BLIT_BANDS - 1);
            int32_t* merged = withBox + 2 * count;
            const int32_t end = last[0] + last[1] > merged[0] + merged[1] ? last[0] + last[1] : merged[0] + merged[1];
            if (last[0] < merged[0]) merged[0] = last[0];
            merged[1] = end - merged[0];
        }
        const int end = x + width > right ? x + width : right;
        if (left < x) x = left;
        Present(x, end - x, withBox, count + 1);
        UnpaintFrameRate();
    } else {
        Present(x, width, rows, count);
    }
}

void ShowFrameRate() {
    int32_t band[2];
    int left, right;
    if (!PaintFrameRateInWindow(band, &left, &right)) return;
    Present(left, right - left, band, 1);
    UnpaintFrameRate();
}

void BlitToWindow(int x, int y, int width, int height) {
    if (y < 0) height += y, y = 0;
    if (y + height > canvas.height) height = canvas.height - y;
    if (height <= 0) return;
    const int32_t band[2] = {y, height};
    BlitRowsToWindow(x, width, band, 1);
}
