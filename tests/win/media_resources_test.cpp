// The resources beside the images: the icon in all its sizes, the manifest
// that makes the program DPI-aware, the version record and the screen-saver
// name, as the compiled-in resource data shows them.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

// Copies a resource out of the running program itself. Every failure gives an empty string, so
// callers check the size before they index into the bytes.
static std::string ResourceBytes(LPCWSTR name, LPCWSTR type) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = loaded ? (const char*)LockResource(loaded) : nullptr;
    return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

// Compares raw bytes and leaves out the terminator, so a text also matches where it is only the
// start of a longer string.
static bool HasUtf16(const std::string& bytes, const wchar_t* text) {
    std::string wide((const char*)text, wcslen(text) * sizeof(wchar_t));
    return bytes.find(wide) != std::string::npos;
}

TEST(MediaResources, TheIconHasFourSizesAndLoads) {
    std::string group = ResourceBytes(L"icon_main", RT_GROUP_ICON);  // any case
    // A 6-byte header and four 14-byte entries make 62 bytes; the check keeps the indexing below
    // inside the data.
    ASSERT_GE(group.size(), 6u + 4 * 14);
    const unsigned char* g = (const unsigned char*)group.data();
    ASSERT_EQ(g[4] | g[5] << 8, 4);  // entries
    int sizes = 0;
    for (int i = 0; i < 4; i++) {
        int w = g[6 + 14 * i], bits = g[6 + 14 * i + 6];
        // Each width sets its own bit, so the sum is 15 only when all four are there; a width
        // listed twice leaves another bit unset.
        sizes |= w == 16 ? 1 : w == 32 ? 2 : w == 48 ? 4 : w == 0 ? 8 : 0;  // 0 means 256
        EXPECT_EQ(bits, 32);
    }
    EXPECT_EQ(sizes, 15);
    for (int size : {16, 32, 48, 256}) {
        HICON icon = (HICON)LoadImageW(GetModuleHandleW(nullptr), L"ICON_MAIN", IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(icon);
    }
}

TEST(MediaResources, TheManifestDeclaresDpiAwareness) {
    std::string manifest = ResourceBytes(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"),
              std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
}

TEST(MediaResources, TheVersionRecordAndScreenSaverNameSayUndarel) {
    std::string version = ResourceBytes(MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_FALSE(version.empty());
    const unsigned char* v = (const unsigned char*)version.data();
    EXPECT_TRUE(HasUtf16(version, L"VS_VERSION_INFO"));
    // Three 16-bit fields (6 bytes) and the 16 wide characters of the key with its terminator (32)
    // end at 38, which is padded to a multiple of four: 40.
    EXPECT_EQ(v[40] | v[41] << 8 | v[42] << 16 | (unsigned)v[43] << 24, 0xFEEF04BDu);  // fixed info signature
    EXPECT_TRUE(HasUtf16(version, L"ProductName"));
    EXPECT_TRUE(HasUtf16(version, L"Undarel"));
    EXPECT_TRUE(HasUtf16(version, L"FileDescription"));
    wchar_t name[32] = {};
    // The returned length leaves out the terminator: seven letters.
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 1, name, 32), 7);
    EXPECT_STREQ(name, L"Undarel");
}
