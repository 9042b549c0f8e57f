// The pixel scale: its default from the display's DPI, and the enlargement
// on presentation. The enlargement replicates pixels, exactly: a smooth one
// would blend the anti-aliased edges of the bands into colours no frame of
// the toy has, blur its one-pixel dots and the help text, and cost a filter
// per window pixel, where replication is a store per pixel and a row copy
// for each repeated row.
#include "linux/scale.h"
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <emmintrin.h>
#include <stdlib.h>
#include <string.h>

int ScaleForDpi(float dpi) {
    if (!(dpi > 0.0f) || dpi > 100000.0f) return 1;
    int scale = ((int)(dpi + 0.5f) + 47) / 96;
    return scale < 1 ? 1 : scale > 4 ? 4 : scale;
}

float DisplayDpi() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0.0f;
    float dpi = 0.0f;
    // Desktops that scale their interfaces set Xft.dpi (xrdb), which X keeps
    // as a property of the root window; the screen's millimetres are often
    // the server's own guess.
    if (const char* resources = XResourceManagerString(d)) {
        XrmInitialize();
        XrmDatabase db = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value;
        if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
            dpi = (float)atof(value.addr);
        if (db) XrmDestroyDatabase(db);
    }
    const int screen = DefaultScreen(d);
    if (!(dpi > 0.0f) && DisplayWidthMM(d, screen) > 0)
        dpi = (float)DisplayWidth(d, screen) * 25.4f / (float)DisplayWidthMM(d, screen);
    XCloseDisplay(d);
    return dpi > 0.0f ? dpi : 0.0f;
}

void ScaleRow(uint32_t* dst, const uint32_t* src, int left, int right, int scale) {
    if (left >= right) return;
    if (scale == 1) {
        memcpy(dst + left, src + left, (size_t)(right - left) * 4);
        return;
    }
    int x = left;
    if (scale == 2) {
        // Four canvas pixels, each twice, per step; an odd first column first.
        if (x & 1) dst[x] = src[x >> 1], x++;
        for (; x + 8 <= right; x += 8) {
            __m128i p = _mm_loadu_si128((const __m128i*)(src + (x >> 1)));
            _mm_storeu_si128((__m128i*)(dst + x), _mm_unpacklo_epi32(p, p));
            _mm_storeu_si128((__m128i*)(dst + x + 4), _mm_unpackhi_epi32(p, p));
        }
    }
    const uint32_t* s = src + x / scale;
    int k = x % scale;
    for (; x < right; x++) {
        dst[x] = *s;
        if (++k == scale) k = 0, s++;
    }
}

uint32_t IntroShrinkStep(int windowWidth, int windowHeight, int scale) {
    if (windowWidth <= 0 || windowHeight <= 0) return 0;
    if (ScaledSide(windowWidth, scale) >= INTRO_WIDTH && ScaledSide(windowHeight, scale) >= INTRO_HEIGHT) return 0;
    const uint32_t across = (uint32_t)(((int64_t)INTRO_WIDTH << 16) + windowWidth - 1) / (uint32_t)windowWidth;
    const uint32_t down = (uint32_t)(((int64_t)INTRO_HEIGHT << 16) + windowHeight - 1) / (uint32_t)windowHeight;
    return across > down ? across : down;
}

void ShrinkRow(uint32_t* dst, const uint32_t* src, int left, int right, uint32_t step) {
    for (int x = left; x < right; x++) dst[x] = src[((int64_t)x * step) >> 16];
}

int WindowColumns(int x, int width, int offsetX, int scale, int windowWidth, int* left, int* right) {
    *left = (x - offsetX) * scale;
    *right = *left + width * scale;
    if (*left < 0) *left = 0;
    if (*right > windowWidth) *right = windowWidth;
    return *left < *right;
}
