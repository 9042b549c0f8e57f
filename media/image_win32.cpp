// GDI+ decoding of named images: a resource of type RT_BITMAP, else one of type
// "BINARYDATA" (a PNG, GIF, JPEG or BMP file stored whole), else a file. GDI+
// is started for each decode and shut down after it; decodes never nest.
#include <windows.h>
#include <objidl.h>
#include <sys/stat.h>
#include <gdiplus.h>
#include "media/image.h"
#include "shell/memory.h"
#include "shell/runtime_error.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

GdiplusUse gdiplusUse = {0, 0, 0};

// The one decode in progress: its bitmap and, while locked, its pixels.
struct ImageLoader {
    GpBitmap* bitmap;
    int locked;
    BitmapData data;
    int32_t width;
    int32_t height;
    int32_t stride;
    uint32_t byteCount;
    const uint8_t* firstRow;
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

void CloseImage() {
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

int OpenImage(const wchar_t* name) {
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

int LockImagePixels() {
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

void UnlockImagePixels() {
    if (imageLoader.locked) GdipBitmapUnlockBits(imageLoader.bitmap, &imageLoader.data);
    imageLoader.locked = 0;
    imageLoader.firstRow = nullptr;
}

DecodedImage DecodeImage(const wchar_t* name) {
    DecodedImage image = {nullptr, 0, 0, 0};
    if (!AcquireGdiplus()) {  // already reported
        ReleaseGdiplus();
        return image;
    }
    // A bitmap GDI+ cannot lock is as useless as a missing one: same message.
    if (!OpenImage(name) || !LockImagePixels()) {
        CloseImage();
        ReleaseGdiplus();
        ReportRuntimeError(L"BaseSPR : Load : JPG, GIF, PNG or BMP Resource Not Found");
        return image;
    }
    const int32_t w = imageLoader.width, h = imageLoader.height;
    Argb* pixels = (Argb*)AlignedAlloc16((unsigned)w * (unsigned)h * 4, 0);  // reports itself
    if (pixels) {
        // Rows are copied one by one, so any stride GDI+ hands out is honoured;
        // a row's alpha counts as varying when it differs from the image's first.
        const uint8_t* row = imageLoader.firstRow;
        const Argb firstAlpha = *(const Argb*)row & 0xFF000000u;
        int varies = 0;
        for (int32_t y = 0; y < h; y++, row += imageLoader.stride) {
            const Argb* src = (const Argb*)row;
            varies |= CopyImagePixels(pixels + (size_t)y * w, src, (uint32_t)w, LoadTint);
            varies |= (src[0] & 0xFF000000u) != firstAlpha;
        }
        image = {pixels, w, h, varies};
    }
    UnlockImagePixels();
    CloseImage();
    ReleaseGdiplus();
    return image;
}
