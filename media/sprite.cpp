// BaseSPR: decode once, place by anchor flags, draw as a blit or a dot matrix.
#include "media/sprite.h"
#include <stddef.h>
#include <algorithm>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "media/image.h"
#include "base/memory.h"
#include "vector/shapes.h"

static int32_t Clamp32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v; }

// 64-bit arithmetic, so sizes near the int range saturate instead of wrapping.
SpriteRect PlaceRect(int x, int y, int w, int h, int flags, int dotSize, int dotGap) {
    int64_t wide = w, high = h;
    if (dotSize != 0) {
        wide = wide * ((int64_t)dotSize + dotGap) - dotGap;
        high = high * ((int64_t)dotSize + dotGap) - dotGap;
    }
    const int64_t W = canvas.viewWidth, H = canvas.viewHeight;
    int64_t left = x, top = y;
    if ((flags & PLACE_HORIZONTAL_MASK) == PLACE_RIGHT) left = W - x - wide;
    else if ((flags & PLACE_HORIZONTAL_MASK) == PLACE_HCENTER) left = W / 2 - wide / 2 + x;
    if ((flags & PLACE_VERTICAL_MASK) == PLACE_BOTTOM) top = H - y - high;
    else if ((flags & PLACE_VERTICAL_MASK) == PLACE_VCENTER) top = H / 2 - high / 2 + y;
    return {Clamp32(left), Clamp32(top), Clamp32(left + wide - 1), Clamp32(top + high - 1)};
}

BaseSPR::BaseSPR(const wchar_t* name) { Load(name); }

BaseSPR::~BaseSPR() { FreePixels(); }

void BaseSPR::FreePixels() {
    AlignedFree(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
}

int BaseSPR::Load(const wchar_t* name) {
    FreePixels();
    alphaVaries = 0;
    if (name) {
        DecodedImage image = DecodeImage(name);
        if (image.pixels) {
            pixels = image.pixels;
            width = image.width;
            height = image.height;
            alphaVaries = image.alphaVaries;
        }
    }
    dotSize = 0;
    dotGap = 1;
    LoadTint = 0xFFFFFFFF;  // a tint applies to one load only
    return pixels != nullptr;
}

// An image with real transparency is blended even when a copy is asked for.
static int ModeRule(int flags, int alphaVaries) {
    int m = flags & 0x0F;
    return alphaVaries && m == BLEND_COPY ? BLEND_ALPHA : m;
}

int BaseSPR::Place(int x, int y, int flags) {
    if (!pixels) return 0;
    mode = ModeRule(flags, alphaVaries);
    rect = PlaceRect(x, y, width, height, flags, dotSize, dotGap);
    return 1;
}

void BaseSPR::Draw(int modeOverride) {
    if (!pixels) return;
    if (modeOverride != -1) mode = ModeRule(modeOverride, alphaVaries);
    if (dotSize == 0) {
        // Never more than the image itself: a rect placed for a dot matrix
        // (dotSize cleared afterwards) would otherwise read past the pixels.
        int32_t right = Clamp32(std::min<int64_t>(rect.right, (int64_t)rect.left + width - 1));
        int32_t bottom = Clamp32(std::min<int64_t>(rect.bottom, (int64_t)rect.top + height - 1));
        BlitPixels({rect.left, rect.top, right, bottom}, pixels, mode, width);
    } else
        DrawDotMatrix(rect.left, rect.top, mode, width, height, pixels, dotSize, dotGap, 0);
}
