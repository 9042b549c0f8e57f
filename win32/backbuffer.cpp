// The back buffer in the program: a bottom-up 32-bit DIB section selected into
// a memory DC compatible with the window's, so presenting is one BitBlt.
#include <windows.h>
#include "canvas/canvas.h"
#include "base/fault_injection.h"
#include "base/settings.h"
#include "base/platform.h"
#include "win32/front_end.h"

// The DIB section behind canvas.memoryDC, and the bitmap it displaced there.
struct DibBackBuffer {
    HBITMAP dibSection = nullptr;
    HGDIOBJ previousBitmap = nullptr;
};

static DibBackBuffer dib;

int CreateBackBuffer() {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);  // 40
    info.bmiHeader.biWidth = shellSettings.screenWidth;
    info.bmiHeader.biHeight = shellSettings.screenHeight;  // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (canvas.memoryDC) ReleaseBackBuffer();
    HDC dc = CreateCompatibleDC(windowDC);
    if (!dc) return 0;
    void* bits = nullptr;
    HBITMAP section = AllocationRefused((unsigned)shellSettings.screenWidth * (unsigned)shellSettings.screenHeight * 4u, 0)
                          ? nullptr
                          : CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        // No pixels to draw into: report failure instead of a canvas over null.
        if (section) DeleteObject(section);
        DeleteDC(dc);
        canvas.pixels = nullptr;
        return 0;
    }
    canvas.memoryDC = dc;
    dib.dibSection = section;
    canvas.pixels = (Argb*)bits;
    dib.previousBitmap = SelectObject(dc, section);
    return 1;
}

void ReleaseBackBuffer() {
    if (canvas.memoryDC) {
        SelectObject((HDC)canvas.memoryDC, dib.previousBitmap);
        DeleteObject(dib.dibSection);
        DeleteDC((HDC)canvas.memoryDC);
        canvas.memoryDC = nullptr;
        dib = DibBackBuffer{};
    }
    canvas.pixels = nullptr;
}
