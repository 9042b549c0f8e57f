// The SDL window's icon for the window manager and the task bar
// (_NET_WM_ICON): the 32-bit images of the program's icon resource, the file
// the Windows program carries, made into a table at build time. SDL's own
// call sets one size only; the window manager picks from all of them.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "linux/front_end.h"

extern const unsigned char iconFile[];
extern const size_t iconFileSize;

static uint32_t Le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

// Width, height, then the rows top-down, one ARGB value a long (Xlib's
// format 32), per image; the 16, 32 and 48 pixel images fit.
static long iconProperty[3 * 2 + 16 * 16 + 32 * 32 + 48 * 48];

void SetWindowIcon(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const unsigned char* f = iconFile;
    if (iconFileSize < 6 || Le(f, 2) != 0 || Le(f + 2, 2) != 1) return;
    const int count = (int)Le(f + 4, 2);
    size_t n = 0;
    for (int i = 0; i < count && 6 + 16 * (size_t)i + 16 <= iconFileSize; i++) {
        const unsigned char* entry = f + 6 + 16 * i;
        const size_t size = Le(entry + 8, 4), offset = Le(entry + 12, 4);
        if (offset > iconFileSize || size > iconFileSize - offset || size < 40) continue;
        // A 32-bit bottom-up BITMAPINFOHEADER image (the PNG of the largest is skipped):
        // blue, green, red, alpha, then the AND mask, which the alpha makes redundant.
        const unsigned char* bmp = f + offset;
        const int width = (int)Le(bmp + 4, 4), height = (int)Le(bmp + 8, 4) / 2;
        if (Le(bmp, 4) != 40 || Le(bmp + 14, 2) != 32 || Le(bmp + 16, 4) != 0 || width < 1 || height < 1 ||
            width > 256 || height > 256 || 40 + (size_t)width * height * 4 > size ||
            n + 2 + (size_t)width * height > sizeof iconProperty / sizeof iconProperty[0])
            continue;
        iconProperty[n++] = width;
        iconProperty[n++] = height;
        for (int y = height - 1; y >= 0; y--)
            for (int x = 0; x < width; x++) iconProperty[n++] = (long)Le(bmp + 40 + ((size_t)y * width + x) * 4, 4);
    }
    if (!n) return;
    Display* d = info.info.x11.display;
    XChangeProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, (const unsigned char*)iconProperty, (int)n);
}
