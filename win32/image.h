// GDI+ as the decoder of the Windows program and the preview painter's
// drawing library. GDI+ runs only while a decode (or the preview painter)
// holds it: AcquireGdiplus and ReleaseGdiplus nest by count.
#pragma once
#include <stdint.h>

// GDI+ start-up token and use count; GDI+ runs while useCount is above 0.
struct GdiplusUse {
    uintptr_t token = 0;
    int32_t useCount = 0;
    int32_t started = 0;  // GdiplusStartup succeeded for the current run
};

extern GdiplusUse gdiplusUse;

// Returns non-zero when GDI+ runs; reports "GDI+ (WindowsXP or later) support
// not present" when it cannot start. The count goes up either way.
int AcquireGdiplus();
void ReleaseGdiplus();
// Only the program's own names may reach the decoder: a name that is not a
// resource is opened as a file.
int FileExists(const wchar_t* path);
