// BitmapFont: 256 glyph cells stacked in one sprite; a magenta marker in the
// top row of each cell gives the glyph's advance and is painted over on load.
#include "media/font.h"
#include <stddef.h>
#include <stdint.h>
#include <new>
#include "base/errors.h"
#include "base/fault_injection.h"
#include "canvas/canvas.h"

BitmapFont::BitmapFont(const wchar_t* name) { LoadFont(name); }

BitmapFont::~BitmapFont() { delete glyphs; }

void BitmapFont::LoadFont(const wchar_t* name) {
    delete glyphs;
    glyphs = AllocationRefused((unsigned)sizeof(BaseSPR), 0) ? nullptr : new (std::nothrow) BaseSPR(name);
    if (!glyphs) {  // no memory for the sprite: the font stays empty and draws nothing
        ReportRuntimeError(L"Out of memory");
        cellWidth = cellHeight = 0;
        return;
    }
    cellWidth = glyphs->width;
    cellHeight = glyphs->height / 256;
    for (int g = 0; g < 256; g++) advance[g] = 0;
    if (!glyphs->pixels || cellHeight == 0) {  // missing, or too short for 256 cells
        cellWidth = 0;
        cellHeight = 0;
        return;
    }
    Argb replacement = glyphs->pixels[cellWidth + cellWidth - 1];  // row 1, last column
    // With cells one row high, row 1 is the next cell's marker row: never
    // paint a marker over a marker.
    if ((replacement & 0x00FFFFFFu) == 0x00FF00FFu) replacement = 0xFF000000u;
    for (int g = 0; g < 256; g++) {
        Argb* top = glyphs->pixels + (size_t)g * cellWidth * cellHeight;
        advance[g] = cellWidth;
        for (int c = 0; c < cellWidth; c++) {
            if ((top[c] & 0x00FFFFFFu) == 0x00FF00FFu) {
                advance[g] = c;
                top[c] = replacement;
                break;
            }
        }
    }
}

void BitmapFont::MeasureText() {
    blockWidth = 0;
    blockHeight = 0;
    if (!text) return;
    blockHeight = cellHeight;
    lineCount = 0;
    int w = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        if (*p == 10) {
            if (lineCount == MAX_TEXT_LINES - 1) break;  // the rest does not fit lineWidths
            blockHeight += lineSpacing + cellHeight;
            w -= charSpacing;
            if (w > blockWidth) blockWidth = w;
            lineWidths[lineCount++] = w;
            w = 0;
        } else {
            w += advance[*p] + charSpacing;
        }
    }
    w -= charSpacing;
    if (w > blockWidth) blockWidth = w;
    lineWidths[lineCount++] = w;
}

void BitmapFont::SetText(int x, int y, int flags, const char* text) {
    this->x = x;
    this->y = y;
    this->flags = flags;
    if (text) this->text = text;
    if (!glyphs) return;
    glyphs->mode = flags & PLACE_MODE_MASK;
    if (text && flags > 0) {
        MeasureText();
        rect = PlaceRect(x, y, blockWidth, blockHeight, flags, glyphs->dotSize, glyphs->dotGap);
    }
}

// Neither or both alignment bits align lines to the block's left edge. In 64
// bits: a block placed near the ends of the int range must not wrap.
static int64_t LineStart(const BitmapFont& font, int n) {
    int64_t left = font.rect.left;
    switch (font.flags & (TEXT_CENTER | TEXT_RIGHT)) {
    case TEXT_RIGHT: return left + font.blockWidth - font.lineWidths[n];
    case TEXT_CENTER: return font.blockWidth / 2 + left - font.lineWidths[n] / 2;
    default: return left;
    }
}

void BitmapFont::RenderText() {
    if (!text || !glyphs || !glyphs->pixels || cellHeight == 0) return;
    Argb* const strip = glyphs->pixels;
    const int stripHeight = glyphs->height;
    glyphs->height = cellHeight;
    int n = 0;
    int64_t penX = LineStart(*this, 0), penY = rect.top;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        if (*p == 10) {
            if (n == MAX_TEXT_LINES - 1) break;  // as MeasureText
            n++;
            penY += cellHeight + lineSpacing;
            penX = LineStart(*this, n);
        } else {
            // A glyph wholly outside the viewport draws nothing; skipping it
            // also keeps its rectangle within int.
            bool visible = penX <= canvas.viewMaxX && penX + cellWidth > 0 && penY <= canvas.viewMaxY &&
                           penY + cellHeight > 0;
            if (visible) {
                glyphs->pixels = strip + (size_t)*p * cellWidth * cellHeight;
                glyphs->rect = {(int)penX, (int)penY, (int)penX + cellWidth - 1, (int)penY + cellHeight - 1};
                glyphs->Draw(-1);
            }
            penX += advance[*p] + charSpacing;
        }
    }
    glyphs->pixels = strip;
    glyphs->height = stripHeight;
}
