#include <gtest/gtest.h>
#include <string>
#include "base/utf8.h"

// Expected bytes from the encoding's rules: 1 byte to U+007F, 2 to U+07FF,
// 3 to U+FFFF, 4 to U+10FFFF; surrogates and larger values as U+FFFD.
TEST(Utf8FromWide, EncodesEachLengthAndReplacesWhatIsNoCharacter) {
    struct Case {
        uint32_t code;
        const char* bytes;
    };
    const Case cases[] = {
        {0x41, "A"},         {0x7F, "\x7F"},             {0x80, "\xC2\x80"},         {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0xD7FF, "\xED\x9F\xBF"}, {0xD800, "\xEF\xBF\xBD"},   {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        if (c.code > 0xFFFF && sizeof(wchar_t) < 4) continue;  // Windows: 16-bit wchar_t
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const wchar_t text[] = {(wchar_t)c.code, L'.', 0};
        char out[16];
        EXPECT_EQ(std::string(Utf8FromWide(text, out, sizeof out)), std::string(c.bytes) + ".");
    }
}

TEST(Utf8FromWide, CutsBeforeACharacterThatDoesNotFitAndTakesNoText) {
    char out[8];
    // Room for 8 bytes with the zero; a character is written while 4 bytes
    // and the zero still fit.
    EXPECT_STREQ(Utf8FromWide(L"\u00e9\u00e9\u00e9\u00e9", out, sizeof out), "\xC3\xA9\xC3\xA9");
    EXPECT_STREQ(Utf8FromWide(L"abcdefgh", out, sizeof out), "abcd");
    EXPECT_STREQ(Utf8FromWide(nullptr, out, sizeof out), "");
    EXPECT_STREQ(Utf8FromWide(L"", out, sizeof out), "");
}
