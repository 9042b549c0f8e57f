// The formats the program's image files must have, read from their headers:
// GDI+ would decode a wrong palette size or compression just as well.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

// Reads the image files as raw bytes and compares header fields at fixed offsets with the expected
// formats, without decoding a pixel. ReadResource finds the files from the path of this source and
// returns an empty vector when none opens, so each test must assert the size before it indexes.
// Le32 serves the BMP and ICO fields and Be32 the PNG ones; neither checks its bounds.
static std::vector<uint8_t> ReadResource(const char* name) {
    std::string here = __FILE__;  // .../tests/media/resource_format_test.cpp
    std::string path = here.substr(0, here.rfind("tests/media/")) + "resources/" + name;
    FILE* f = fopen(path.c_str(), "rb");
#ifdef _WIN32
    // Wine maps the Unix root to drive Z: by default, so a path built on the host opens this way.
    if (!f) f = fopen(("Z:" + path).c_str(), "rb");
#endif
    std::vector<uint8_t> bytes;
    if (!f) return bytes;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    for (int c; (c = fgetc(f)) != EOF;) bytes.push_back((uint8_t)c);
    fclose(f);
    return bytes;
}

static uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first, as shifting a value of 0x80 or more by 24 would not fit an
    // int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
static uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

TEST(ResourceFormat, TheLogoIsAnEightBitRgbPng) {
    std::vector<uint8_t> b = ReadResource("loadscr.png");
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4.
    ASSERT_GT(b.size(), 33u);
    EXPECT_EQ(memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(memcmp(b.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(Be32(b, 16), 655u);
    EXPECT_EQ(Be32(b, 20), 214u);
    EXPECT_EQ(b[24], 8);   // bits per channel
    EXPECT_EQ(b[25], 2);   // RGB, no alpha
    EXPECT_EQ(b[28], 0);   // not interlaced
}

TEST(ResourceFormat, TheBitmapsHaveTheirPalettesAndCompression) {
    struct Case { const char* name; int w, h; uint32_t compression, colours; bool grey; } cases[] = {
        {"infoscr.bmp", 152, 13, 0, 8, true},
        {"urlscr.bmp", 108, 13, 0, 11, true},
        {"previewscr.bmp", 152, 112, 1, 256, false},  // RLE8
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = ReadResource(c.name);
        // 54 bytes are the 14-byte file header and the 40-byte info header.
        ASSERT_GT(b.size(), 54u) << c.name;
        EXPECT_EQ(memcmp(b.data(), "BM", 2), 0);
        EXPECT_EQ(Le32(b, 14), 40u) << c.name;  // BITMAPINFOHEADER
        EXPECT_EQ((int32_t)Le32(b, 18), c.w) << c.name;
        // A positive height means the rows are stored bottom up.
        EXPECT_EQ((int32_t)Le32(b, 22), c.h) << c.name;
        EXPECT_EQ(b[28], 8) << c.name;
        EXPECT_EQ(Le32(b, 30), c.compression) << c.name;
        // In an 8-bit bitmap a colour count of 0 stands for the full 256.
        uint32_t used = Le32(b, 46) ? Le32(b, 46) : 256;
        EXPECT_EQ(used, c.colours) << c.name;
        EXPECT_EQ(Le32(b, 10), 54 + 4 * used) << c.name;  // pixels right after the palette
        for (uint32_t i = 0; c.grey && i < used; i++) {  // distinct greys, dark to light
            const uint8_t* e = &b[54 + 4 * i];
            EXPECT_TRUE(e[0] == e[1] && e[1] == e[2]) << c.name << " entry " << i;
            if (i > 0) {
                // e[-4] is the same byte of the previous entry, which is why entry 0 is left out.
                EXPECT_GT(e[0], e[-4]) << c.name << " entry " << i;
            }
        }
    }
}

TEST(ResourceFormat, TheFontIsAGif89aOfExactlyFourColours) {
    std::vector<uint8_t> b = ReadResource("type_en_ru.gif");
    // 13 bytes of header and screen descriptor, then 4 colours of 3 bytes.
    ASSERT_GT(b.size(), 25u);
    EXPECT_EQ(memcmp(b.data(), "GIF89a", 6), 0);
    EXPECT_EQ(b[6] | b[7] << 8, 8);
    EXPECT_EQ(b[8] | b[9] << 8, 2560);
    EXPECT_EQ(b[10] & 0x87, 0x81);  // a global table of 2^(1+1) entries
    // Black, the two greys and the magenta of the advance markers.
    const uint8_t table[12] = {0, 0, 0, 48, 48, 48, 112, 112, 112, 255, 0, 255};
    EXPECT_EQ(memcmp(b.data() + 13, table, 12), 0);
    EXPECT_EQ(b.back(), 0x3B);
}

TEST(ResourceFormat, TheIconHoldsFourSizes) {
    std::vector<uint8_t> b = ReadResource("icon_main.ico");
    // A 6-byte header and four directory entries of 16 bytes.
    ASSERT_GT(b.size(), 6u + 64);
    EXPECT_EQ(b[2] | b[3] << 8, 1);  // an icon
    ASSERT_EQ(b[4] | b[5] << 8, 4);
    const int sizes[4] = {16, 32, 48, 0};  // 0 stands for 256
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(b[6 + 16 * i], sizes[i]);
        EXPECT_EQ(b[6 + 16 * i + 1], sizes[i]);
        // Entry 1 starts at 22, so its byte count is at 30 and its offset at 34.
        uint32_t offset = Le32(b, 6 + 16 * i + 12), bytes = Le32(b, 6 + 16 * i + 8);
        EXPECT_LE((size_t)offset + bytes, b.size());
    }
    EXPECT_EQ(memcmp(b.data() + Le32(b, 6 + 48 + 12), "\x89PNG", 4), 0);  // 256 as PNG
}
