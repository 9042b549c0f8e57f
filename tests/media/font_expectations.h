// What the program's font and help text must be, stated apart from the code:
// shared by the font tests here and the decode tests under Windows.
#pragma once
#include <string.h>

static const char HELP_TEXT[] =
    "Conrol Keys:\n\n\nQutes, Enter - change Color\n\nSpace - set On/Off Dots\n"
    "...............................................................................\n\n"
    "1, 2, 3, 4 - set Brush Size\n\n7, 8, 9, 0 - set Brush Force\n"
    "...............................................................................\n\n"
    "F1 - hide/show Help\n\nEsc - Exit\n"
    "...............................................................................\n\n\n"
    "And... - Mouse Click & Motion";

// The widths the program's font must have, Windows-1251 byte by byte.
inline int ListedAdvance(int g) {
    if (g < 32 || g == 127 || (g >= 128 && g < 192 && g != 0xA8 && g != 0xB8)) return 0;
    if (g == ' ') return 5;
    if (strchr(".,:;!|il", g)) return 1;
    if (g >= '0' && g <= '9') return g == '1' ? 2 : 5;
    if (g >= 'A' && g <= 'Z') return g == 'I' ? 3 : 7;
    if (g >= 'a' && g <= 'z') return g == 'f' || g == 'r' || g == 't' ? 4 : g == 'j' ? 2 : 5;
    if (g == 0xA8 || (g >= 0xC0 && g <= 0xDF)) return 7;            // Ё, А..Я
    if (g == 0xE3 || g == 0xFC) return 4;                           // г ь
    if (g == 0xF9 || g == 0xFA || g == 0xFB || g == 0xFE) return 6;  // щ ъ ы ю
    if (g == 0xB8 || g >= 0xE0) return 5;                           // ё, а..я
    // Punctuation, as the font draws it; the apostrophe and grave cells are blank.
    const char* marks = "\"#$%&'()*+-/<=>?@[\\]^_`{}~";
    const int widths[] = {3, 5, 5, 5, 5, 2, 3, 3, 5, 5, 4, 5, 4, 5, 4, 5, 7, 3, 5, 3, 5, 5, 2, 4, 4, 6};
    return widths[strchr(marks, g) - marks];
}

