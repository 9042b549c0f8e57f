// The toy as a Windows program: its registration, with the screen-saver
// preview, the still picture "PreviewScr" drawn with GDI+ straight onto the
// preview window's device context, centred on black. The preview runs on the
// main thread inside WM_PAINT; each paint starts and stops GDI+.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include "base/settings.h"
#include "win32/image.h"
#include "win32/front_end.h"
#include "toy/toy.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

static const int PREVIEW_WIDTH = 152;  // the picture's own size
static const int PREVIEW_HEIGHT = 112;

static HMODULE previewModule;

static void PaintPreview();

void RegisterApplication() {
    RegisterToy();
    shellSettings.previewPaint = PaintPreview;
}

static void PaintPreview() {
    if (!previewModule) previewModule = GetModuleHandleW(nullptr);
    // A failed start has shown its message and asked the window to close.
    if (!AcquireGdiplus()) {
        ReleaseGdiplus();
        return;
    }
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(windowDC, &graphics) != Ok) graphics = nullptr;
    FillRect(windowDC, &previewRect, (HBRUSH)GetStockObject(BLACK_BRUSH));
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromResource(previewModule, L"PreviewScr", &bitmap) != Ok) bitmap = nullptr;
    // The window's client area is the parent's, read once at start.
    int x = (previewRect.right - previewRect.left - PREVIEW_WIDTH) / 2;
    int y = (previewRect.bottom - previewRect.top - PREVIEW_HEIGHT) / 2;
    if (graphics && bitmap) GdipDrawImageI(graphics, (GpImage*)bitmap, x, y);
    if (bitmap) GdipDisposeImage((GpImage*)bitmap);
    if (graphics) GdipDeleteGraphics(graphics);
    ReleaseGdiplus();
}
