// BitmapFont: a proportional font of 256 glyph cells stacked in one image, the
// advance of each read from a marker pixel; lays out and draws text blocks.
#pragma once
#include <stdint.h>
#include "media/sprite.h"

const int TEXT_CENTER = 0x100;
const int TEXT_RIGHT = 0x200;
// lineWidths holds this many lines: a text ends at its 256th line feed, both
// when measured and when drawn.
const int MAX_TEXT_LINES = 256;

class BitmapFont {
public:
    int blockWidth = 0;
    int blockHeight = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int flags = -1;
    int lineCount = 0;
    int lineSpacing = 0;
    int charSpacing = 1;
    SpriteRect rect = {0, 0, 0, 0};
    const char* text = nullptr;
    int advance[256] = {};
    int lineWidths[256] = {};
    BaseSPR* glyphs = nullptr;
    int x = 0;
    int y = 0;

    explicit BitmapFont(const wchar_t* name);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // A cell without a marker in its top row advances by the whole cell width,
    // so a strip without markers still draws as a monospaced font.
    void LoadFont(const wchar_t* name);
    void MeasureText();
    void SetText(int x, int y, int flags, const char* text);
    void RenderText();
};
