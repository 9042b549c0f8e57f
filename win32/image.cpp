// The decoder of the Windows program, GDI+: named images are a resource of type RT_BITMAP, else one of type
// "BINARYDATA" (a PNG, GIF, JPEG or BMP file stored whole), else a file. GDI+
// is started for each decode and shut down after it; decodes never nest.
#include <windows.h>
#include <objidl.h>
#include <sys/stat.h>
#include <gdiplus.h>
#include "win32/image.h"
#include "base/platform.h"
#include "media/image.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

GdiplusUse gdiplusUse;

// The one decode in progress: its bitmap and, while locked, its pixels.
struct ImageLoader {
    GpBitmap* bitmap = nullptr;
    int locked = 0;
    BitmapData data = {};
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint32_t byteCount = 0;
    const uint8_t* firstRow = nullptr;
};

static ImageLoader imageLoader;
static HMODULE module;

int AcquireGdiplus() {
    if (gdiplusUse.useCount == 0) {
        GdiplusStartupInput input;  // version 1, no debug callback, background thread, codecs
        ULONG_PTR token = 0;
        gdiplusUse.started = GdiplusStartup(&token, &input, nullptr) == Ok;
        gdiplusUse.token = token;
        if (!gdiplusUse.started) ReportRuntimeError(L"GDI+ (WindowsXP or later) support not present");
    }
    gdiplusUse.useCount++;
    return gdiplusUse.started;
}

void ReleaseGdiplus() {
    if (gdiplusUse.useCount <= 0) return;
    if (--gdiplusUse.useCount == 0 && gdiplusUse.started) {
        GdiplusShutdown(gdiplusUse.token);
        gdiplusUse.started = 0;
        gdiplusUse.token = 0;
    }
}

int FileExists(const wchar_t* path) {
    struct _stat st;
    return _wstat(path, &st) == 0;
}

static void CloseImage() {
    if (imageLoader.bitmap) GdipDisposeImage((GpImage*)imageLoader.bitmap);
    imageLoader.bitmap = nullptr;
}

// A "BINARYDATA" resource holds a whole image file: GDI+ reads it through a
// stream over a movable copy of the bytes, which the stream frees.
static GpBitmap* BitmapFromData(HRSRC found) {
    HGLOBAL loaded = LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block) return nullptr;
    memcpy((void*)block, bytes, size);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromStream(stream, &bitmap) != Ok) bitmap = nullptr;
    stream->Release();  // a bitmap keeps its own reference
    return bitmap;
}

static int OpenImage(const wchar_t* name) {
    CloseImage();
    if (!module) module = GetModuleHandleW(nullptr);
    GpBitmap* bitmap = nullptr;
    if (FindResourceW(module, name, (LPCWSTR)RT_BITMAP)) {
        if (GdipCreateBitmapFromResource(module, name, &bitmap) != Ok) bitmap = nullptr;
    } else if (HRSRC found = FindResourceW(module, name, L"BINARYDATA")) {
        bitmap = BitmapFromData(found);
    } else if (FileExists(name)) {
        if (GdipCreateBitmapFromFile(name, &bitmap) != Ok) bitmap = nullptr;
    }
    imageLoader.bitmap = bitmap;
    return bitmap != nullptr;
}

static void UnlockImagePixels();

static int LockImagePixels() {
    UINT width = 0, height = 0;
    if (!imageLoader.bitmap || GdipGetImageWidth((GpImage*)imageLoader.bitmap, &width) != Ok ||
        GdipGetImageHeight((GpImage*)imageLoader.bitmap, &height) != Ok)
        return 0;
    if (width == 0 || height == 0 || (uint64_t)width * height > MAX_IMAGE_PIXELS) return 0;
    GpRect all(0, 0, (INT)width, (INT)height);
    if (GdipBitmapLockBits(imageLoader.bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB,
                           &imageLoader.data) != Ok)
        return 0;
    imageLoader.locked = 1;
    imageLoader.width = (int32_t)width;
    imageLoader.height = (int32_t)height;
    imageLoader.stride = imageLoader.data.Stride;
    imageLoader.byteCount = (uint32_t)height * (uint32_t)(imageLoader.stride < 0 ? -imageLoader.stride
                                                                                  : imageLoader.stride);
    imageLoader.firstRow = (const uint8_t*)imageLoader.data.Scan0;
    // A lock that does not hold whole rows of 32-bit pixels cannot be copied.
    if (!imageLoader.firstRow || imageLoader.data.Width != width || imageLoader.data.Height != height ||
        imageLoader.byteCount / height < width * 4) {
        UnlockImagePixels();
        return 0;
    }
    return 1;
}

static void UnlockImagePixels() {
    if (imageLoader.locked) GdipBitmapUnlockBits(imageLoader.bitmap, &imageLoader.data);
    imageLoader.locked = 0;
    imageLoader.firstRow = nullptr;
}

int OpenImagePixels(const wchar_t* name, ImagePixels* image) {
    *image = {nullptr, 0, 0, 0};
    if (!AcquireGdiplus()) {  // already reported
        ReleaseGdiplus();
        return -1;
    }
    // A bitmap GDI+ cannot lock is as useless as a missing one.
    if (!OpenImage(name) || !LockImagePixels()) {
        CloseImage();
        ReleaseGdiplus();
        return 0;
    }
    *image = {imageLoader.firstRow, imageLoader.stride, imageLoader.width, imageLoader.height};
    return 1;
}

void CloseImagePixels() {
    UnlockImagePixels();
    CloseImage();
    ReleaseGdiplus();
}
