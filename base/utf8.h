// Wide text as UTF-8, for the front ends whose system calls take UTF-8 (SDL,
// the page's script): their wchar_t holds one code point.
#pragma once
#include <stddef.h>

// Writes text (nullptr: empty) into out as UTF-8 with its terminating zero,
// taking characters while a character's longest (4 bytes) and the zero still
// fit in size bytes; a surrogate or a value past U+10FFFF becomes U+FFFD.
// Returns out.
char* Utf8FromWide(const wchar_t* text, char* out, size_t size);
