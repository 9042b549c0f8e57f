/*
 * Answers image requests by name from a registry that tests fill, falling back to a font GIF read
 * from disk once. Names are upper-cased both when stored and when looked up, which makes matching
 * blind to case. A successful open copies nothing: it hands out a pointer into the stored pixels
 * and raises the held count that a close lowers, so an image must not be replaced or cleared while
 * it is open.
 */
#include "tests/support/fake_images.h"
#include <stdio.h>
#include <string.h>
#include <wctype.h>
#include <algorithm>
#include <string>
#include "base/platform.h"

FakeImages fakeImages;

namespace {
struct RegisteredImage {
    std::wstring name;
    std::vector<Argb> pixels;
    int width, height;
};
}  // namespace

static std::vector<RegisteredImage> registry;

static std::wstring Upper(const wchar_t* s) {
    std::wstring u;
    for (; *s; s++) u += (wchar_t)towupper((wint_t)*s);
    return u;
}

void RegisterFakeImage(const wchar_t* name, const std::vector<Argb>& pixels, int width, int height) {
    // Replacing in place keeps each name unique in the registry.
    for (RegisteredImage& f : registry)
        if (f.name == Upper(name)) {
            f.pixels = pixels, f.width = width, f.height = height;
            return;
        }
    registry.push_back({Upper(name), pixels, width, height});
}

void ClearFakeImages() {
    registry.clear();
    fakeImages = FakeImages();
}

// ---- a minimal GIF reader: one image, global colour table, no interlace.

static std::vector<Argb> ReadGif(const char* path, int* width, int* height) {
    std::vector<Argb> none;
    FILE* f = fopen(path, "rb");
    if (!f) return none;
    std::vector<uint8_t> b;
    for (int c; (c = fgetc(f)) != EOF;) b.push_back((uint8_t)c);
    fclose(f);
    // The 6-byte signature and 7-byte screen descriptor come first, so the global colour table
    // starts at byte 13.
    size_t p = 13;
    if (b.size() < p || memcmp(b.data(), "GIF89a", 6) != 0 || !(b[10] & 0x80)) return none;
    // The low three bits n mean 2^(n+1) entries: 7 gives 2 << 7 = 256.
    const int colours = 2 << (b[10] & 7);
    std::vector<Argb> table;
    for (int i = 0; i < colours && p + 3 <= b.size(); i++, p += 3)
        table.push_back(0xFF000000u | (Argb)b[p] << 16 | (Argb)b[p + 1] << 8 | b[p + 2]);
    while (p < b.size() && b[p] == 0x21) {  // extensions: skip their sub-blocks
        p += 2;
        while (p < b.size() && b[p]) p += b[p] + 1;
        p++;
    }
    // The two top flag bits announce a local colour table and interlacing, both refused here.
    if (p + 11 > b.size() || b[p] != 0x2C || (b[p + 9] & 0xC0)) return none;
    const int w = b[p + 5] | b[p + 6] << 8, h = b[p + 7] | b[p + 8] << 8;
    const int minSize = b[p + 10];
    p += 11;
    std::vector<uint8_t> data;
    while (p < b.size() && b[p]) {
        // The end is clamped so that a sub-block cut off by the end of the file isn't read past
        // it.
        data.insert(data.end(), b.begin() + p + 1, b.begin() + std::min(b.size(), p + 1 + b[p]));
        p += b[p] + 1;
    }
    // LZW: codes of growing width, clear and end codes after the roots.
    const int clear = 1 << minSize, end = clear + 1;
    std::vector<std::vector<uint8_t>> dict;
    std::vector<uint8_t> out, prev;
    int codeWidth = minSize + 1;
    size_t bit = 0;
    auto reset = [&] {
        // The two extra slots stay empty for the clear and end codes, so with minSize 8 the first
        // learned code is 258.
        dict.assign(clear + 2, {});
        for (int i = 0; i < clear; i++) dict[i] = {(uint8_t)i};
        codeWidth = minSize + 1;
        prev.clear();
    };
    reset();
    while (bit + codeWidth <= data.size() * 8) {
        int code = 0;
        // Codes are packed lowest bit first and may straddle bytes.
        for (int i = 0; i < codeWidth; i++, bit++) code |= (data[bit / 8] >> (bit % 8) & 1) << i;
        if (code == clear) { reset(); continue; }
        if (code == end) break;
        std::vector<uint8_t> entry;
        // A code equal to the dictionary size names the entry about to be added: the previous
        // string plus its own first byte. After {5}, code 258 thus means {5, 5}.
        if (code < (int)dict.size() && (code < clear || !dict[code].empty())) entry = dict[code];
        else if (code == (int)dict.size() && !prev.empty()) { entry = prev; entry.push_back(prev[0]); }
        else return none;
        // The first code after a reset has no predecessor and adds nothing. At 4096 entries the
        // dictionary stays frozen until a clear code.
        if (!prev.empty() && dict.size() < 4096) {
            std::vector<uint8_t> grown = prev;
            grown.push_back(entry[0]);
            dict.push_back(grown);
            // Width 9 becomes 10 once 512 entries exist, and 12 bits is the limit.
            if (dict.size() == (size_t)1 << codeWidth && codeWidth < 12) codeWidth++;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        prev = entry;
    }
    if (out.size() < (size_t)w * h) return none;
    std::vector<Argb> pixels((size_t)w * h);
    // An index beyond the colour table becomes a fully transparent pixel.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = out[i] < table.size() ? table[out[i]] : 0;
    *width = w, *height = h;
    return pixels;
}

static std::string FontPath() {
    std::string here = __FILE__;  // .../tests/support/fake_images.cpp
    return here.substr(0, here.rfind("tests/support/")) + "resources/type_en_ru.gif";
}

const std::vector<Argb>& RealFontPixels() {
    static std::vector<Argb> pixels;
    static bool read = false;
    if (!read) {
        int w = 0, h = 0;
        pixels = ReadGif(FontPath().c_str(), &w, &h);
#ifdef _WIN32
        // Wine maps Z: to the Unix root by default, which makes an absolute Unix source path
        // reachable.
        if (pixels.empty()) pixels = ReadGif(("Z:" + FontPath()).c_str(), &w, &h);
#endif
        // A font of any other size counts as missing, and a failed read isn't tried again.
        if (w != 8 || h != 2560) pixels.clear();
        read = true;
    }
    return pixels;
}

// ---- the decoder behind DecodeImage.

int OpenImagePixels(const wchar_t* name, ImagePixels* image) {
    *image = {nullptr, 0, 0, 0};
    fakeImages.decodes++;
    const RegisteredImage* found = nullptr;
    for (const RegisteredImage& f : registry)
        if (f.name == Upper(name)) found = &f;
    // Static because the pixels handed out are still used after this function returns.
    static RegisteredImage font;
    // A registered image of this name takes precedence over the real font.
    if (!found && Upper(name) == L"TYPE_EN_RU" && !RealFontPixels().empty()) {
        font = {L"TYPE_EN_RU", RealFontPixels(), 8, 2560};
        found = &font;
    }
    if (!found || found->width <= 0 || found->height <= 0 ||
        found->pixels.size() < (size_t)found->width * found->height) {
        fakeImages.failures++;
        return 0;
    }
    fakeImages.held++;
    *image = {(const uint8_t*)found->pixels.data(), found->width * 4, found->width, found->height};
    return 1;
}

void CloseImagePixels() {
    // A close with nothing open leaves the count at zero.
    if (fakeImages.held > 0) fakeImages.held--;
}
