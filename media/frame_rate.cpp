#include "media/frame_rate.h"
#include <new>
#include <string.h>
#include "base/platform.h"
#include "canvas/canvas.h"
#include "canvas/color.h"
#include "media/font.h"

int frameRateShown;
static BitmapFont* font;
static char text[48];  // empty until the first second of play has been counted
static unsigned framesCounted;
static double countStart;  // seconds; 0 before the first frame
static double slept;       // seconds since countStart

// Toy pixels from the corner to the box, and from its edge to the text.
static const int MARGIN = 4;
static const int PADDING = 2;
// The box is as large as the widest text, so that it always covers the last
// one shown: a narrower box would leave the old text's edge in the window.
static const char WIDEST_TEXT[] = "FPS: 999.9\nLoad: 100.0%";
static const int MAX_BOX_WIDTH = 160;
static const int MAX_BOX_HEIGHT = 40;
static Argb under[MAX_BOX_WIDTH * MAX_BOX_HEIGHT];
static struct {
    int left, top, width, height;  // canvas coordinates
} box;
static int boxWidth, boxHeight;
static int painted;

void FrameRateStart() {
    font = new (std::nothrow) BitmapFont(L"TYPE_EN_RU");
    frameRateShown = font != nullptr;
    text[0] = '\0';
    countStart = 0;
    if (!font) return;
    font->SetText(0, 0, BLEND_ADD, WIDEST_TEXT);
    boxWidth = font->blockWidth + 2 * PADDING;
    boxHeight = font->blockHeight + 2 * PADDING;
}

void FrameRateStop() {
    delete font;
    font = nullptr;
    frameRateShown = 0;
}

void FrameRateIdle(double seconds) { slept += seconds; }

// The text is put together by hand: printf's floating point would double
// what this file adds to the page.
static char* Append(char* p, const char* s) {
    while (*s) *p++ = *s++;
    *p = '\0';
    return p;
}

// v to a tenth, from 0.0 to 99999.9.
static char* AppendTenths(char* p, double v) {
    const unsigned tenths = v <= 0 ? 0u : v >= 99999.9 ? 999999u : (unsigned)(v * 10.0 + 0.5);
    char digits[8];
    int n = 0;
    for (unsigned whole = tenths / 10; n == 0 || whole; whole /= 10) digits[n++] = (char)('0' + whole % 10);
    while (n) *p++ = digits[--n];
    *p++ = '.';
    *p++ = (char)('0' + tenths % 10);
    *p = '\0';
    return p;
}

int FrameRateCount(double now) {
    if (!font) return 0;
    if (countStart == 0) {
        countStart = now;
        framesCounted = 0;
        slept = 0;
        return 0;
    }
    framesCounted++;
    const double elapsed = now - countStart;
    if (elapsed < 1.0) return 0;
    const double load = slept < elapsed ? 100.0 * (1.0 - slept / elapsed) : 0.0;
    char* p = Append(text, "FPS: ");
    p = AppendTenths(p, framesCounted / elapsed);
    p = Append(p, "\nLoad: ");
    p = AppendTenths(p, load);
    Append(p, "%");
    countStart = now;
    framesCounted = 0;
    slept = 0;
    return 1;
}

static Argb* CanvasPixel(int x, int y) {
    return (Argb*)BackBufferRow(canvas.pixels, canvas.width, canvas.height, y) + x;
}

int PaintFrameRate(int left, int bottom, int32_t band[2], int* boxLeft, int* boxRight) {
    if (!font || !text[0] || !canvas.pixels || painted) return 0;
    box.width = boxWidth;
    box.height = boxHeight;
    box.left = left + MARGIN;
    box.top = (bottom < canvas.height ? bottom : canvas.height) - MARGIN - box.height;
    const CanvasViewport& v = canvas.viewport;
    if (box.width > MAX_BOX_WIDTH || box.height > MAX_BOX_HEIGHT || box.top < v.top || box.left < v.left ||
        box.left + box.width - 1 > v.right || box.top + box.height - 1 > v.bottom)
        return 0;
    for (int y = 0; y < box.height; y++) {
        Argb* row = CanvasPixel(box.left, box.top + y);
        memcpy(under + y * box.width, row, (size_t)box.width * sizeof(Argb));
        for (int x = 0; x < box.width; x++) row[x] = 0xFF000000u;
    }
    // The text whatever rows the toy's frame kept its drawing to.
    const RowClip kept = rowClip;
    ClearRowClip();
    // The strip's grey glyphs added twice: near-white on the black, as the
    // other hacks' text is.
    font->SetText(box.left - v.left + PADDING, box.top - v.top + PADDING, BLEND_ADD, text);
    font->RenderText();
    font->RenderText();
    rowClip = kept;
    painted = 1;
    band[0] = box.top;
    band[1] = box.height;
    *boxLeft = box.left;
    *boxRight = box.left + box.width;
    return 1;
}

void UnpaintFrameRate() {
    if (!painted) return;
    for (int y = 0; y < box.height; y++)
        memcpy(CanvasPixel(box.left, box.top + y), under + y * box.width, (size_t)box.width * sizeof(Argb));
    painted = 0;
}
