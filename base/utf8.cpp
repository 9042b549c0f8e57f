/*
 * Encodes one wide character per pass, its length chosen by range, so truncation never splits a
 * sequence.
 */
#include "base/utf8.h"
#include <stdint.h>

char* Utf8FromWide(const wchar_t* text, char* out, size_t size) {
    size_t n = 0;
    // Size 5 admits one character, even ASCII: then n is 1 and 5 < 5 fails.
    for (; text && *text && n + 4 < size; text++) {
        uint32_t c = (uint32_t)*text;
        if (c < 0x80) {
            out[n++] = (char)c;
        } else if (c < 0x800) {
            out[n++] = (char)(0xC0 | c >> 6);
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else if (c >= 0x10000 && c <= 0x10FFFF) {
            out[n++] = (char)(0xF0 | c >> 18);
            out[n++] = (char)(0x80 | (c >> 12 & 0x3F));
            out[n++] = (char)(0x80 | (c >> 6 & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else {
            // Replaced before encoding, so U+FFFD comes out as EF BF BD.
            if (c > 0xFFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
            out[n++] = (char)(0xE0 | c >> 12);
            out[n++] = (char)(0x80 | (c >> 6 & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        }
    }
    // With size 0, out stays untouched.
    if (size) out[n] = '\0';
    return out;
}
