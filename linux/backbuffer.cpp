// The back buffer of the Linux program: a heap block of the canvas's bottom-up
// rows, copied on every present to the window it draws into. In the SDL
// window frames go into the window's own surface (on X11 a shared-memory image
// of the window's visual, 32 bits a pixel: blue, green, red, pad, the back
// buffer's bytes), one copy a row, then to the screen: no renderer. An OpenGL
// renderer's streaming texture shows the same bytes (BLENDMODE_NONE), but where
// the display has no GPU (Mesa's llvmpipe) its upload costs several times the
// whole frame's drawing and a dozen busy threads.
#include <SDL.h>
#include <stdlib.h>
#include <string.h>
#include "base/platform.h"
#include "base/settings.h"
#include "canvas/canvas.h"
#include "linux/front_end.h"

// The window's surface at the window's present size (SDL makes it anew
// after a resize); 0 when there is none.
int SdlPrepareSurface() {
    framesShown = 0;
    return sdlWindow && SDL_GetWindowSurface(sdlWindow) != nullptr;
}

static SDL_Rect shownBands[MAX_BLIT_BANDS];

void SdlPresent(const uint8_t* pixels, int x, int width, const int32_t* rows, int count) {
    SDL_Surface* surface = sdlWindow ? SDL_GetWindowSurface(sdlWindow) : nullptr;
    if (!surface || !pixels) return;
    int left = x - frontEnd.offsetX, right = left + width;
    if (left < 0) left = 0;
    if (right > surface->w) right = surface->w;
    if (left >= right) return;
    const Uint32 format = surface->format->format;
    // The back buffer's bytes as they are when the window's pixels are 32-bit
    // blue, green, red, pad (every 24-bit true-colour X visual); converted
    // otherwise.
    const int same = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const size_t rowBytes = (size_t)canvas.width * 4;
    int shown = 0;
    for (int i = 0; i < count && shown < MAX_BLIT_BANDS; i++) {
        int y = rows[2 * i], height = rows[2 * i + 1];
        if (!ClipBand(y, height, surface->h)) continue;
        for (int row = y; row < y + height; row++) {
            const uint8_t* src = pixels + (size_t)(canvas.height - 1 - row) * rowBytes + (size_t)(left + frontEnd.offsetX) * 4;
            uint8_t* dst = (uint8_t*)surface->pixels + (size_t)row * surface->pitch +
                           (size_t)left * surface->format->BytesPerPixel;
            if (same)
                memcpy(dst, src, (size_t)(right - left) * 4);
            else
                SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_ARGB8888, src, (int)rowBytes, format, dst,
                                  surface->pitch);
        }
        shownBands[shown++] = {left, y, right - left, height};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (shown) SDL_UpdateWindowSurfaceRects(sdlWindow, shownBands, shown);
    framesShown = 1;
}

int CreateBackBuffer() {
    ReleaseBackBuffer();
    const int w = shellSettings.screenWidth, h = shellSettings.screenHeight;
    frontEnd.offsetX = CanvasOffset(w, frontEnd.width);
    void* pixels = nullptr;
    if (w <= 0 || h <= 0 || posix_memalign(&pixels, 16, (size_t)w * (size_t)h * 4) != 0) return 0;
    if (!(frontEnd.foreign ? X11CreateImage(frontEnd.width, frontEnd.height) : SdlPrepareSurface())) {
        free(pixels);
        return 0;
    }
    canvas.pixels = (Argb*)pixels;
    canvas.memoryDC = pixels;  // the handle is the block itself
    return 1;
}

void ReleaseBackBuffer() {
    free(canvas.pixels);
    canvas.pixels = nullptr;
    canvas.memoryDC = nullptr;
}

void BlitRowsToWindow(int x, int width, const int32_t* rows, int count) {
    if (!canvas.pixels || count <= 0) return;
    if (x < 0) width += x, x = 0;
    if (x + width > canvas.width) width = canvas.width - x;
    if (width <= 0) return;
    if (frontEnd.foreign)
        X11Present((const uint8_t*)canvas.pixels, x, width, rows, count);
    else
        SdlPresent((const uint8_t*)canvas.pixels, x, width, rows, count);
}

void BlitToWindow(int x, int y, int width, int height) {
    if (y < 0) height += y, y = 0;
    if (y + height > canvas.height) height = canvas.height - y;
    if (height <= 0) return;
    const int32_t band[2] = {y, height};
    BlitRowsToWindow(x, width, band, 1);
}
