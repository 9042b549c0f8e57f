// The back buffer in the page: the canvas's bottom-up B,G,R,A rows in the
// heap, and beside them the picture the page's canvas element takes, top-down
// R,G,B,A with the alpha byte 255 (the Windows window shows every pixel
// opaque, whatever the back buffer's alpha byte holds). Presenting converts
// the rectangle and hands it to putImageData; nothing is allocated per frame.
#include <emmintrin.h>
#include <emscripten.h>
#include "base/memory.h"
#include "base/platform.h"
#include "base/settings.h"
#include "canvas/canvas.h"
#include "media/frame_rate.h"
#include "web/front_end.h"

// Rows as long as the back buffer's (the screen width rounded up to a multiple
// of 8); the page's canvas element is the page's own width and clips the rest,
// as the screen clips the Windows window.
static uint8_t* picture;

EM_JS(void, BindPicture, (uint8_t* pixels, int width, int height), {
    undarelPage.bind(pixels, width, height);
});
EM_JS(void, ShowPicture, (int left, int top, int x, int y, int width, int height), {
    undarelPage.show(left, top, x, y, width, height);
});

int CreateBackBuffer() {
    ReleaseBackBuffer();
    const int width = shellSettings.screenWidth, height = shellSettings.screenHeight;
    if (width <= 0 || height <= 0 || (uint64_t)width * (uint64_t)height > (1u << 28) / 4) return 0;
    const unsigned bytes = (unsigned)width * (unsigned)height * 4u;
    canvas.pixels = (Argb*)AlignedAlloc16(bytes, 0);
    picture = canvas.pixels ? (uint8_t*)AlignedAlloc16(bytes, 0) : nullptr;
    if (!picture) {
        ReleaseBackBuffer();
        return 0;
    }
    BindPicture(picture, width, height);
    return 1;
}

void ReleaseBackBuffer() {
    AlignedFree(canvas.pixels);
    AlignedFree(picture);
    canvas.pixels = nullptr;
    picture = nullptr;
}

// B,G,R,A to R,G,B,255, four pixels at a time.
static void ConvertRow(const uint8_t* from, uint8_t* to, int pixels) {
    const __m128i green = _mm_set1_epi32(0x0000FF00), low = _mm_set1_epi32(0x000000FF);
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    for (int i = 0; i < pixels; i += 4) {
        __m128i v = _mm_loadu_si128((const __m128i*)(from + 4 * i));
        __m128i red = _mm_and_si128(_mm_srli_epi32(v, 16), low);
        __m128i blue = _mm_slli_epi32(_mm_and_si128(v, low), 16);
        __m128i out = _mm_or_si128(_mm_or_si128(red, blue), _mm_or_si128(_mm_and_si128(v, green), alpha));
        _mm_storeu_si128((__m128i*)(to + 4 * i), out);
    }
}

// Cuts the rectangle to the page's picture; 0 when nothing of it is shown.
static int ClipToPicture(int& x, int& y, int& width, int& height) {
    const int shownWidth = shellSettings.screenWidth, shownHeight = shellSettings.screenHeight;
    if (!canvas.pixels || !picture || canvas.width != shownWidth || canvas.height != shownHeight) return 0;
    if (x < 0) width += x, x = 0;
    if (y < 0) height += y, y = 0;
    if (width > shownWidth - x) width = shownWidth - x;
    if (height > shownHeight - y) height = shownHeight - y;
    return width > 0 && height > 0;
}

// The rows of a clipped rectangle into the picture, in whole groups of four
// from a group boundary (rows are a multiple of 8 long).
static void ConvertRows(int x, int y, int width, int height) {
    const int first = x & ~3, count = ((x + width + 3) & ~3) - first;
    for (int row = y; row < y + height; row++) {
        const uint8_t* from = BackBufferRow(canvas.pixels, canvas.width, canvas.height, row) + (size_t)first * 4;
        ConvertRow(from, picture + ((size_t)row * canvas.width + first) * 4, count);
    }
}

void BlitToWindow(int x, int y, int width, int height) {
    const int32_t band[2] = {y, height};
    BlitRowsToWindow(x, width, band, 1);
}

// ?fps: the frame rate's box in the lower left corner of what the page shows.
static int PaintFrameRateOnPage(int32_t band[2], int* left, int* right) {
    return PaintFrameRate(-WindowLeft(), pageHeight - WindowTop(), band, left, right);
}

// Only the bands' rows are converted, and the picture is shown once from the
// first band's top to the last band's bottom: the rows between still hold
// what they show. The frame rate's box, where it shows, goes with them.
void BlitRowsToWindow(int x, int width, const int32_t* rows, int count) {
    if (count <= 0) return;
    int sx = x, sy = rows[0], sw = width, sh = rows[2 * count - 2] + rows[2 * count - 1] - rows[0];
    int32_t box[2];
    int left, right;
    const int boxed = PaintFrameRateOnPage(box, &left, &right);
    if (boxed) {
        const int end = sx + sw > right ? sx + sw : right, bottom = sy + sh > box[0] + box[1] ? sy + sh : box[0] + box[1];
        sx = sx < left ? sx : left;
        sy = sy < box[0] ? sy : box[0];
        sw = end - sx;
        sh = bottom - sy;
    }
    if (ClipToPicture(sx, sy, sw, sh)) {
        for (int i = 0; i < count; i++) {
            int bx = x, by = rows[2 * i], bw = width, bh = rows[2 * i + 1];
            if (ClipToPicture(bx, by, bw, bh)) ConvertRows(bx, by, bw, bh);
        }
        int bx = left, by = box[0], bw = right - left, bh = box[1];
        if (boxed && ClipToPicture(bx, by, bw, bh)) ConvertRows(bx, by, bw, bh);
        ShowPicture(WindowLeft(), WindowTop(), sx, sy, sw, sh);
    }
    if (boxed) UnpaintFrameRate();
}

void ShowFrameRate() {
    int32_t box[2];
    int left, right;
    if (!PaintFrameRateOnPage(box, &left, &right)) return;
    int x = left, y = box[0], width = right - left, height = box[1];
    if (ClipToPicture(x, y, width, height)) {
        ConvertRows(x, y, width, height);
        ShowPicture(WindowLeft(), WindowTop(), x, y, width, height);
    }
    UnpaintFrameRate();
}
