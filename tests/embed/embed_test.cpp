// The embedded images: found by name as Windows finds resources, byte for byte
// the files of resources/, decoded by stb_image to the pixels the format's
// rules give (GDI+'s, see tests/win/embed_match_test.cpp), and bad bytes
// refused without a crash.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "embed/image_stb.h"
#include "embed/resources.h"
#include "media/image.h"
#include "tests/embed/image_fixtures.h"
#include "tests/media/font_expectations.h"

// Checks the image path at three depths: the lookup that returns a resource's bytes, the open and
// close pair that hands out one current image, and the decoder that works on a plain byte buffer.
// The table of resources drives the lookup, open and truncation tests, so each name is tied to its
// source file and size in one place. SourceFile returns an empty vector when a file can't be
// opened, and PixelsOf copies an image into a packed vector. Pixels have to be copied out before
// the image is closed, replaced by another open, or freed.
static std::vector<uint8_t> SourceFile(const char* relative) {
    std::vector<uint8_t> b;
    FILE* f = fopen((std::string(UNDAREL_SOURCE_DIR "/") + relative).c_str(), "rb");
    if (!f) return b;
    for (int c; (c = fgetc(f)) != EOF;) b.push_back((uint8_t)c);
    fclose(f);
    return b;
}

// Gives the rows as width times height packed values, top row first, so two images compare equal
// whatever their strides are. The result is a copy and outlives the image it came from.
static std::vector<uint32_t> PixelsOf(const ImagePixels& image) {
    std::vector<uint32_t> out((size_t)image.width * image.height);
    // The stride counts bytes while the output index counts pixels, so the two offsets are worked
    // out separately. Only width times 4 bytes are taken from each row, which leaves out any
    // padding behind it.
    for (int y = 0; y < image.height; y++)
        memcpy(&out[(size_t)y * image.width], image.firstRow + (ptrdiff_t)y * image.stride, image.width * 4u);
    return out;
}

// The width and height are what opening the resource must report. The file path also picks, by its
// extension, how many trailing bytes the truncation test leaves out.
struct ResourceFile { const wchar_t* name; const char* file; int width, height; };
static const ResourceFile RESOURCES[] = {
    {L"LoadScr", "resources/loadscr.png", 655, 214},   {L"InfoScr", "resources/infoscr.bmp", 152, 13},
    {L"UrlScr", "resources/urlscr.bmp", 108, 13},      {L"PreviewScr", "resources/previewscr.bmp", 152, 112},
    {L"TYPE_EN_RU", "resources/type_en_ru.gif", 8, 2560},
};

// The count and the loop work together: five entries in all, and each of the five listed names
// found, leaves no room for an unlisted one. An image added to the program needs a row in the
// table and a new count here.
TEST(EmbeddedResources, EveryImageOfTheProgramIsThereByteForByteAndNothingElse) {
    EXPECT_EQ(embeddedResourceCount, 5);  // not the icon, not the manifest
    for (const ResourceFile& r : RESOURCES) {
        const EmbeddedResource* found = FindEmbeddedResource(r.name);
        ASSERT_NE(found, nullptr) << r.file;
        std::vector<uint8_t> file = SourceFile(r.file);
        // An empty vector means the source file could not be read, so this stops with the file's
        // name before a comparison that would only show differing bytes.
        ASSERT_FALSE(file.empty()) << r.file;
        EXPECT_EQ(std::vector<uint8_t>(found->bytes, found->bytes + found->size), file) << r.file;
    }
}

TEST(EmbeddedResources, NamesMatchInAnyCaseAndOnlyWhole) {
    const wchar_t* found[] = {L"loadscr", L"LOADSCR", L"previewSCR", L"Type_En_Ru", L"urlscr"};
    for (const wchar_t* name : found) EXPECT_NE(FindEmbeddedResource(name), nullptr) << (char)name[0];
    // Covers a prefix, a longer name, a trailing space and other near misses. The literal with
    // \x014F is split in two because a hex escape takes in every hex digit that follows, and the A
    // and D of ADSCR would become part of the character. 0x014F cut to 8 bits is 0x4F, so a lookup
    // that narrowed characters would wrongly match LOADSCR.
    const wchar_t* missing[] = {
        L"", L"LoadSc", L"LoadScr2", L"LoadScr ", L"ICON_MAIN", L"TYPE-EN-RU", L"BITMAP",
        L"L\x014F" L"ADSCR",  // a character whose low byte is 'O'
        L"\x0131nfoScr",      // dotless i: upper case only in ASCII
    };
    for (const wchar_t* name : missing) EXPECT_EQ(FindEmbeddedResource(name), nullptr) << (int)name[0];
    EXPECT_EQ(FindEmbeddedResource(nullptr), nullptr);
}

TEST(ImageSeam, EveryResourceOpensAtItsSizeOpaqueWithWholeRows) {
    for (const ResourceFile& r : RESOURCES) {
        // The fields start as null and ones so that an open which reports success without filling
        // them in shows up in the checks below.
        ImagePixels image = {nullptr, 1, 1, 1};
        ASSERT_EQ(OpenImagePixels(r.name, &image), 1) << r.file;
        EXPECT_EQ(image.width, r.width) << r.file;
        EXPECT_EQ(image.height, r.height) << r.file;
        EXPECT_EQ(image.stride, r.width * 4) << r.file;
        int translucent = 0;
        // The shift binds tighter than the comparison, so each pixel adds 1 when its alpha byte is
        // not 0xFF and 0 otherwise.
        for (uint32_t p : PixelsOf(image)) translucent += p >> 24 != 0xFF;
        EXPECT_EQ(translucent, 0) << r.file;
        // Left open: the next open closes it (a leak shows under the sanitizers).
    }
    // A failed open has to overwrite these ones too. The three numbers are ORed together below,
    // which gives 0 only when each of them is 0.
    ImagePixels image = {nullptr, 1, 1, 1};
    EXPECT_EQ(OpenImagePixels(L"NoSuchImage", &image), 0);
    EXPECT_EQ(image.firstRow, nullptr);
    EXPECT_EQ(image.width | image.height | image.stride, 0);
    CloseImagePixels();
    CloseImagePixels();  // twice is harmless
}

// The font is a strip 8 pixels wide and 2560 rows high, which is 256 glyphs of 10 rows, one for
// each byte value. A glyph's advance is marked by a single magenta pixel in the first row of its
// cell.
TEST(ImageSeam, TheFontHasFourColoursAndItsMarkersAtTheListedAdvances) {
    ImagePixels image;
    ASSERT_EQ(OpenImagePixels(L"TYPE_EN_RU", &image), 1);
    std::vector<uint32_t> font = PixelsOf(image);
    CloseImagePixels();
    for (size_t i = 0; i < font.size(); i++) {
        uint32_t p = font[i];
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFF303030u || p == 0xFF707070u || p == 0xFFFF00FFu)
            << std::hex << p << " at row " << std::dec << i / 8;
    }
    // A glyph takes 8 x 10 = 80 pixels, so glyph 65 starts at pixel 5200, the first of row 650.
    // Only that first row is searched.
    for (int g = 0; g < 256; g++) {
        // The count catches a missing or doubled marker; the position stays -1 when there is none,
        // so it can't pass for column 0.
        int markers = 0, at = -1;
        for (int x = 0; x < 8; x++)
            if (font[g * 80 + x] == 0xFFFF00FFu) markers++, at = x;
        EXPECT_EQ(markers, 1) << "byte " << g;
        EXPECT_EQ(at, ListedAdvance(g)) << "byte " << g;
    }
}

TEST(ImageSeam, ThePalettePicturesKeepTheirColours) {
    ImagePixels image;
    ASSERT_EQ(OpenImagePixels(L"PreviewScr", &image), 1);  // RLE8
    // This copy is needed because the same image variable is opened again below, and that open
    // closes the picture read here.
    std::vector<uint32_t> preview = PixelsOf(image);
    EXPECT_EQ(preview[0], 0xFF009BFFu);  // the top band, in the toy's azure
    int white = 0;
    // The alpha byte is masked off, so only the colour decides what counts as white.
    for (uint32_t p : preview) white += (p & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 14 * 18);  // a dot on every mass
    ASSERT_EQ(OpenImagePixels(L"InfoScr", &image), 1);
    std::vector<uint32_t> info = PixelsOf(image);
    CloseImagePixels();
    EXPECT_EQ(info[0], 0xFF000000u);
    // Blue equal to green and blue equal to red means a pure grey. The loop asserts, so it stops
    // at the first coloured pixel.
    for (uint32_t p : info) ASSERT_TRUE((p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16 & 0xFF)) << p;
}

TEST(DecodeImageBytes, TheFixturesGiveThePixelsOfTheirFormatsRules) {
    for (const ImageFixture& f : ImageFixtures()) {
        ImagePixels image;
        // The decoder returns a buffer the caller owns and must hand to FreeDecodedPixels. The
        // first row has to be the start of that buffer, also for a BMP whose file stores its rows
        // bottom-up.
        uint8_t* pixels = DecodeImageBytes(f.bytes.data(), f.bytes.size(), &image);
        ASSERT_NE(pixels, nullptr) << f.what;
        EXPECT_EQ(image.firstRow, pixels) << f.what;
        ASSERT_EQ(image.width, f.width) << f.what;
        ASSERT_EQ(image.height, f.height) << f.what;
        EXPECT_EQ(PixelsOf(image), f.expect) << f.what;
        FreeDecodedPixels(pixels);
    }
    // PNG alpha is not premultiplied.
    std::vector<uint8_t> png = SourceFile("resources/test/alpha.png");
    ImagePixels image;
    uint8_t* pixels = DecodeImageBytes(png.data(), png.size(), &image);
    ASSERT_NE(pixels, nullptr);
    // Both pixels keep the colour 0A141E, the second at alpha 0x80. Premultiplied, its channels
    // would come out at about half, near 0x80050A0F.
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFF0A141Eu, 0x800A141Eu}));
    FreeDecodedPixels(pixels);
}

TEST(DecodeImageBytes, EmptyImageDataChunksOfAPngChangeNothing) {
    // twin.png is IHDR, IDAT, IEND; empty IDAT chunks go before and after its IDAT.
    const std::vector<uint8_t> png = SourceFile("resources/test/twin.png");
    // The signature is 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4), which
    // makes 33; IEND is 12. The check keeps the ranges cut below from crossing in a short or
    // unread file.
    ASSERT_GT(png.size(), 33u + 12);
    // A whole chunk with no data: a length of zero, the type and the CRC, which PNG computes over
    // the type and data.
    const uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    std::vector<uint8_t> padded(png.begin(), png.begin() + 33);  // signature and IHDR
    padded.insert(padded.end(), empty, empty + 12);
    padded.insert(padded.end(), png.begin() + 33, png.end() - 12);
    padded.insert(padded.end(), empty, empty + 12);
    padded.insert(padded.end(), png.end() - 12, png.end());
    ImagePixels plain, image;
    uint8_t* expect = DecodeImageBytes(png.data(), png.size(), &plain);
    uint8_t* pixels = DecodeImageBytes(padded.data(), padded.size(), &image);
    ASSERT_NE(expect, nullptr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(PixelsOf(image), PixelsOf(plain));
    FreeDecodedPixels(expect);
    FreeDecodedPixels(pixels);
}

// A refusal means a null return and an image reset to null and zeros, so a caller can't go on with
// stale sizes. The checks don't stop the function, so the free at its end is reached even when
// bytes are wrongly accepted; in the expected case it is given null.
static void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what) {
    ImagePixels image = {nullptr, 1, 1, 1};
    uint8_t* pixels = DecodeImageBytes(bytes.data(), bytes.size(), &image);
    EXPECT_EQ(pixels, nullptr) << what;
    EXPECT_EQ(image.firstRow, nullptr) << what;
    EXPECT_EQ(image.width | image.height | image.stride, 0) << what;
    FreeDecodedPixels(pixels);
}

// PNG stores its numbers high byte first, so 8192 becomes 0, 0, 0x20, 0. The nine bytes after the
// sizes are 8 bits a channel, colour type 6 (RGBA), three zero method bytes and a zeroed CRC
// field. The 0x55 filler gives the decoder something to read past the header.
static std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h}) b.insert(b.end(), {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    b.resize(b.size() + 4096, 0x55);
    return b;
}

TEST(DecodeImageBytes, BadBytesAreRefused) {
    const uint32_t T = 0x102030;
    const std::vector<uint8_t> gif = GifFile(2, {T, T, T, T}, -1, {0x44, 0x0A});
    // Whole files of a pixel more than allowed, which a decoder could take.
    std::vector<uint8_t> gifHuge = gif;
    // Bytes 6 to 9 of a GIF are the screen's width and height, low byte first, so 0x00 0x20 reads
    // as 0x2000 = 8192. The image descriptor further on is left at 2 x 1, so the screen's size
    // alone must cause the refusal.
    gifHuge[6] = gifHuge[8] = 0, gifHuge[7] = gifHuge[9] = 0x20;  // a 2 x 1 image on a screen of 8192 x 8192
    std::vector<uint8_t> gifNoImage = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0, 0, 0, 0x3B};
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // The "one byte short" cases depend on BMP rows being padded to 4 bytes: 3 pixels of 8 bits
    // need 4 bytes and get 3, and two rows of one 24-bit pixel need 8 and get 7.
    struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"nothing", {}},
        {"one byte", {'B'}},
        {"a BMP signature", {'B', 'M'}},
        {"a GIF signature", {'G', 'I', 'F', '8', '9', 'a'}},
        {"a PNG signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}},
        {"text", {'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"a JPEG (not built in)", jpeg},
        {"the test's broken image", SourceFile("resources/test/broken.bin")},
        {"8-bit, one byte short", BmpFile(3, 1, 8, 0, {T}, {0, 0, 0})},
        {"24-bit, one byte short", BmpFile(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6})},
        {"24-bit, its rows said to start inside the header", [] {
             std::vector<uint8_t> b = BmpFile(1, 1, 24, 0, {}, {1, 2, 3, 0});
             // Byte 10 is the low byte of the pixel data's offset. It was 14 + 40 = 54, and 20
             // points into the 40-byte header.
             b[10] = 20;
             return b;
         }()},
        {"width 0", BmpFile(0, 1, 8, 0, {T}, {0, 0, 0, 0})},
        {"height 0", BmpFile(1, 0, 8, 0, {T}, {0, 0, 0, 0})},
        {"2 bits a pixel", BmpFile(1, 1, 2, 0, {T, T, T, T}, {0, 0, 0, 0})},
        {"RLE4", BmpFile(2, 1, 4, 2, {T}, {2, 0, 0, 1})},
        {"RLE8 top-down", BmpFile(2, -1, 8, 1, {T}, {2, 0, 0, 1})},
        {"RLE8 without its end", BmpFile(2, 1, 8, 1, {T}, {2, 0, 0, 0})},
        {"RLE8 cut in an absolute group", BmpFile(4, 1, 8, 1, {T}, {0, 4, 0, 0})},
        {"RLE8 cut in a delta", BmpFile(4, 1, 8, 1, {T}, {0, 2, 1})},
        {"8-bit with bit fields", BmpFile(1, 1, 8, 3, {T}, {0, 0, 0, 0})},
        {"a colour table past the end", BmpFile(1, 1, 8, 0, {}, {}, 200)},
        {"8-bit, 8192 x 8192: a pixel more than allowed", BmpFile(8192, 8192, 8, 0, {T}, {})},
        {"24-bit, 8192 x 8192", BmpFile(8192, 8192, 24, 0, {}, {})},
        {"RLE8, 8192 x 8192, whole", BmpFile(8192, 8192, 8, 1, {T}, {0, 1})},
        {"PNG, 8192 x 8192", PngHeader(8192, 8192)},
        {"PNG, 4294967295 x 1", PngHeader(0xFFFFFFFF, 1)},
        {"GIF, 8192 x 8192, whole", gifHuge},
        {"GIF, a trailer and no image", gifNoImage},
    };
    for (const Case& c : cases) ExpectRefused(c.bytes, c.what);
}

TEST(DecodeImageBytes, EveryResourceCutShortIsRefused) {
    // The cuts that lose image data: for the PNG, anything short of its final
    // IEND chunk (12 bytes); for the GIF, of the terminator of its image data
    // (the trailer after it is its last byte); for a BMP, any byte.
    for (const ResourceFile& r : RESOURCES) {
        const EmbeddedResource* found = FindEmbeddedResource(r.name);
        ASSERT_NE(found, nullptr);
        const std::string file = r.file;
        const uint32_t keep = file.find(".png") != std::string::npos   ? 12
                              : file.find(".gif") != std::string::npos ? 1
                                                                       : 0;
        std::vector<uint8_t> cut(found->bytes, found->bytes + found->size);
        // Short files are tried at each length; for those over 4096 bytes the step keeps the
        // number of decodes down.
        const uint32_t step = found->size > 4096 ? 7 : 1;  // the PNG at every 7th length
        // The decrement comes before the body, so the first length is one byte below the part that
        // may be lost and the last is 0. The unsigned counter is tested before it drops, so the
        // loop ends properly at zero.
        for (uint32_t n = found->size - keep; n-- > 0;) {
            // Keeps the multiples of the step and also the longest cut, the one nearest to a whole
            // file. With 10000 bytes and 12 to spare, 9987 is tried although it is no multiple of
            // 7, then 9982.
            if (n % step && n + keep + 1 != found->size) continue;
            cut.resize(n);
            ImagePixels image;
            uint8_t* pixels = DecodeImageBytes(cut.data(), n, &image);
            // Freed before the assertion, which leaves the test at once on failure and would
            // otherwise leak the buffer.
            FreeDecodedPixels(pixels);
            ASSERT_EQ(pixels, nullptr) << file << " cut to " << n << " of " << found->size << " bytes";
        }
    }
}
