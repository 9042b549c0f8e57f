// Decoding named images (the program's resources first, then files) into
// plain Argb buffers through GDI+. GDI+ runs only while a decode (or the
// preview painter) holds it: AcquireGdiplus and ReleaseGdiplus nest by count.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

struct DecodedImage {
    Argb* pixels;  // from AlignedAlloc16, rows top-down; null on failure
    int32_t width;
    int32_t height;
    int32_t alphaVaries;
};

// GDI+ start-up token and use count; GDI+ runs while useCount is above 0.
struct GdiplusUse {
    uintptr_t token;
    int32_t useCount;
    int32_t started;  // GdiplusStartup succeeded for the current run
};

extern GdiplusUse gdiplusUse;
extern Argb LoadTint;  // applied to the next decode; low 24 bits 0xFFFFFF = none

// Larger images are refused as undecodable: their byte count would not fit
// the allocator's 32-bit sizes.
const uint32_t MAX_IMAGE_PIXELS = 0x0FFFFFFF / 4;

// Returns non-zero when GDI+ runs; reports "GDI+ (WindowsXP or later) support
// not present" when it cannot start. The count goes up either way.
int AcquireGdiplus();
void ReleaseGdiplus();
// Reports a missing or undecodable image itself; returns pixels null on failure.
// Only the program's own names may reach it: a name that is not a resource is
// opened as a file.
DecodedImage DecodeImage(const wchar_t* name);

// The copy step of a decode: `count` pixels from src to dst under `tint`
// (each byte times the tint's byte >> 8, the source alpha OR-ed back in).
// Returns non-zero when some pixel's alpha differs from the first one's.
int CopyImagePixels(Argb* dst, const Argb* src, uint32_t count, Argb tint);

// The Windows steps of a decode, in the order DecodeImage runs them.
int OpenImage(const wchar_t* name);
int LockImagePixels();
void UnlockImagePixels();
void CloseImage();
int FileExists(const wchar_t* path);
