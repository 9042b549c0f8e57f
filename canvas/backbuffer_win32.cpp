// The back buffer in the program: a bottom-up 32-bit DIB section selected into
// a memory DC compatible with the window's, so presenting is one BitBlt.
#include <windows.h>
#include "canvas/canvas.h"
#include "shell/settings.h"
#include "shell/window.h"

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
    HBITMAP dib = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        // No pixels to draw into: report failure instead of a canvas over null.
        if (dib) DeleteObject(dib);
        DeleteDC(dc);
        canvas.pixels = nullptr;
        return 0;
    }
    canvas.memoryDC = dc;
    canvas.dibSection = dib;
    canvas.pixels = (Argb*)bits;
    canvas.previousBitmap = SelectObject(dc, dib);
    return 1;
}

void ReleaseBackBuffer() {
    if (canvas.memoryDC) {
        SelectObject((HDC)canvas.memoryDC, (HGDIOBJ)canvas.previousBitmap);
        DeleteObject((HGDIOBJ)canvas.dibSection);
        DeleteDC((HDC)canvas.memoryDC);
        canvas.memoryDC = nullptr;
        canvas.dibSection = nullptr;
    }
    canvas.pixels = nullptr;
}
