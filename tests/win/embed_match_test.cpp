// The stb decoder of the other front ends against GDI+, in one process: every
// embedded resource, the test images and the small fixtures must decode to
// the same bytes both ways.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "embed/image_stb.h"
#include "embed/resources.h"
#include "tests/embed/image_fixtures.h"
#include "win32/image.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Widens char by char, which is right for the ASCII names and paths used here.
static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Cuts the compiler's path of this source at tests/win/, leaving the root of the tree. It relies
// on forward slashes in that path.
static std::string SourcePath(const char* relative) {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("tests/win/")) + relative;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers check
// for emptiness before they use the bytes.
static std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> b;
    FILE* f = fopen(path.c_str(), "rb");
    // Wine shows the Unix root as drive Z:, so an absolute Unix path from the compiler may need
    // that prefix.
    if (!f) f = fopen(("Z:" + path).c_str(), "rb");
    if (!f) return b;
    for (int c; (c = fgetc(f)) != EOF;) b.push_back((uint8_t)c);
    fclose(f);
    return b;
}

// A failed decode is returned as the default 0 x 0 with no pixels, and the tests recognise failure
// by the zero width.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // rows top-down
};

static Pixels FromStb(const std::vector<uint8_t>& bytes) {
    Pixels p;
    ImagePixels image;
    uint8_t* decoded = DecodeImageBytes(bytes.data(), bytes.size(), &image);
    if (!decoded) return p;
    p.width = image.width, p.height = image.height;
    p.argb.resize((size_t)image.width * image.height);
    // Copies row by row because the stride may differ from the width. The signed product also lets
    // firstRow be the lowest row in memory, with a negative stride leading to the next one.
    for (int y = 0; y < image.height; y++)
        memcpy(&p.argb[(size_t)y * image.width], image.firstRow + (ptrdiff_t)y * image.stride, image.width * 4u);
    FreeDecodedPixels(decoded);
    return p;
}

// GDI+ through the Windows front end's seam: a resource of this program, or a file.
static Pixels FromGdiplus(const std::wstring& name) {
    Pixels p;
    ImagePixels image;
    // Only a successful open is closed, and the rows are copied out before that because they
    // belong to the open image.
    if (OpenImagePixels(name.c_str(), &image) == 1) {
        p.width = image.width, p.height = image.height;
        for (int y = 0; y < image.height; y++) {
            const uint32_t* row = (const uint32_t*)(image.firstRow + (ptrdiff_t)y * image.stride);
            p.argb.insert(p.argb.end(), row, row + image.width);
        }
        CloseImagePixels();
    }
    return p;
}

// The pixels of a GDI+ bitmap, locked as the program locks them; disposes it.
static Pixels LockedPixels(GpBitmap* bitmap) {
    Pixels p;
    UINT w = 0, h = 0;
    GdipGetImageWidth((GpImage*)bitmap, &w);
    GdipGetImageHeight((GpImage*)bitmap, &h);
    GpRect all(0, 0, (INT)w, (INT)h);
    BitmapData data;
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &data) == Ok) {
        p.width = (int)w, p.height = (int)h;
        for (UINT y = 0; y < h; y++) {
            const uint32_t* row = (const uint32_t*)((const uint8_t*)data.Scan0 + (ptrdiff_t)y * data.Stride);
            p.argb.insert(p.argb.end(), row, row + w);
        }
        // Scan0 is valid only while the bits are locked, so the copy above has to be finished by
        // now.
        GdipBitmapUnlockBits(bitmap, &data);
    }
    GdipDisposeImage((GpImage*)bitmap);
    return p;
}

// GDI+ the way it reads an RT_BITMAP resource (Wine's GdipCreateBitmapFromResource:
// LoadImage into a DIB section, then a bitmap from that), here from a file.
static Pixels FromDibSection(const std::wstring& path) {
    Pixels p;
    HBITMAP dib = (HBITMAP)LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                      LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    GpBitmap* bitmap = nullptr;
    // GDI+ is acquired only when the section loaded, which is why the release below sits under the
    // same test of dib. LockedPixels disposes the bitmap before the section it was made from is
    // deleted, the order GDI+ requires.
    if (dib && AcquireGdiplus() && GdipCreateBitmapFromHBITMAP(dib, nullptr, &bitmap) == Ok)
        p = LockedPixels(bitmap);
    if (dib) {
        DeleteObject(dib);
        ReleaseGdiplus();
    }
    return p;
}

// Writes the bytes to a scratch file for the length of a call.
struct ScratchFile {
    std::wstring path;
    explicit ScratchFile(const std::vector<uint8_t>& bytes) {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        static int made;
        // The process id keeps concurrent runs apart and the counter keeps files within one run
        // apart.
        path = std::wstring(dir) + L"undarel_embed_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(made++);
        FILE* out = _wfopen(path.c_str(), L"wb");
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and
        // googletest does not allow that in a constructor.
        EXPECT_NE(out, nullptr);
        if (out) fwrite(bytes.data(), 1, bytes.size(), out), fclose(out);
    }
    ~ScratchFile() { DeleteFileW(path.c_str()); }
};

static void ExpectSame(const Pixels& gdiplus, const Pixels& stb, const std::string& what) {
    // The sizes are fatal checks because the loop below indexes both vectors by the length of one.
    // They return from this function only, so the calling test carries on.
    ASSERT_EQ(stb.width, gdiplus.width) << what;
    ASSERT_EQ(stb.height, gdiplus.height) << what;
    ASSERT_EQ(stb.argb.size(), gdiplus.argb.size()) << what;
    size_t differ = 0, first = 0;
    // Counts every difference but remembers only the first index, which the message turns into a
    // position: index 19 at width 8 is x 3, y 2. The message is evaluated only on failure, when
    // that index exists.
    for (size_t i = 0; i < stb.argb.size(); i++)
        if (stb.argb[i] != gdiplus.argb[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << what << ": first at x " << first % (stb.width ? stb.width : 1) << " y "
                          << first / (stb.width ? stb.width : 1) << std::hex << ": GDI+ " << gdiplus.argb[first]
                          << ", stb " << stb.argb[first];
}

TEST(EmbedMatchesGdiplus, EveryEmbeddedResourceDecodesToTheSameBytes) {
    // An empty table would let the loop pass without comparing anything.
    ASSERT_GE(embeddedResourceCount, 5);
    for (int i = 0; i < embeddedResourceCount; i++) {
        const EmbeddedResource& r = embeddedResources[i];
        std::vector<uint8_t> bytes(r.bytes, r.bytes + r.size);
        Pixels gdiplus = FromGdiplus(Wide(r.name));
        // Two failed decodes are both 0 x 0 and would compare equal, so the GDI+ side must first
        // show that it found an image.
        ASSERT_GT(gdiplus.width, 0) << r.name << " is no resource of this program";
        ExpectSame(gdiplus, FromStb(bytes), r.name);
    }
}

TEST(EmbedMatchesGdiplus, TheTestImagesDecodeToTheSameBytes) {
    // A name stored as RT_BITMAP and as BINARYDATA is taken from the bitmap.
    struct Case { const wchar_t* name; const char* file; } cases[] = {
        {L"TwinImg", "resources/test/twin.bmp"},
        {L"AlphaImg", "resources/test/alpha.png"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = FileBytes(SourcePath(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        ExpectSame(FromGdiplus(c.name), FromStb(bytes), c.file);
    }
    std::vector<uint8_t> broken = FileBytes(SourcePath("resources/test/broken.bin"));
    // Shows that the file was really read; otherwise the stb decoder would fail merely for lack of
    // bytes.
    ASSERT_FALSE(broken.empty());
    EXPECT_EQ(FromGdiplus(L"BrokenImg").width, 0);
    EXPECT_EQ(FromStb(broken).width, 0);
}

TEST(EmbedMatchesGdiplus, TheFixturesDecodeToTheirPixelsBothWays) {
    for (const ImageFixture& f : ImageFixtures()) {
        if (f.wineDiffers) continue;
        ScratchFile file(f.bytes);
        // Bitmap fixtures take the resource-like route through a DIB section, the rest are opened
        // by file name. GDI+ is compared with the listed pixels first and stb with GDI+ second, so
        // a failure tells which decoder strayed. The scratch file lasts until the end of the loop
        // body.
        Pixels gdiplus = f.asBitmap ? FromDibSection(file.path) : FromGdiplus(file.path);
        Pixels expect;
        expect.width = f.width, expect.height = f.height, expect.argb = f.expect;
        ExpectSame(expect, gdiplus, std::string(f.what) + ": GDI+ against the rules");
        ExpectSame(gdiplus, FromStb(f.bytes), f.what);
    }
}
