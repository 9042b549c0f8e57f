// BitmapFont text of any bytes, flags and position, on fonts whose strip is
// made up from the input: any cell size (none, too short for 256 cells, ragged),
// markers anywhere or missing, any line and glyph spacing.
#include <string>
#include "canvas/canvas.h"
#include "fuzz/fuzz_support.h"
#include "media/font.h"
#include "tests/support/fake_images.h"

// The flags the program uses, and text alignments on top of them.
static const int USED_FLAGS[] = {
    PLACE_CENTRED | BLEND_COPY,
    PLACE_CENTRED | BLEND_ADD,
    PLACE_HCENTER | PLACE_BOTTOM | BLEND_COPY,
    PLACE_HCENTER | BLEND_COPY,
    TEXT_CENTER | PLACE_CENTRED | BLEND_ADD,
    TEXT_RIGHT | PLACE_CENTRED | BLEND_ADD,
    TEXT_CENTER | TEXT_RIGHT | PLACE_CENTRED | BLEND_ADD,
    TEXT_CENTER | PLACE_CENTRED | BLEND_COPY,
    TEXT_RIGHT | PLACE_RIGHT | BLEND_ADD,
    0,
};

static std::vector<Argb> strip;

static void MakeStrip(FuzzReader& in) {
    int cellWidth = in.Byte() % 17, cellHeight = in.Byte() % 13;
    int height = cellHeight * 256;
    if (in.Byte() % 4 == 0) height += in.Int(-3, 3);
    if (height < 0) height = 0;
    strip.assign((size_t)cellWidth * height, 0);
    Argb grey = in.U32();
    for (size_t i = 0; i < strip.size(); i++)
        strip[i] = i * 0x9E3779B1u >> 29 == 0 ? grey : 0xFF000000u;
    if (cellWidth == 0 || cellHeight == 0) {
        RegisterFakeImage(L"TYPE_EN_RU", strip, cellWidth, height);
        return;
    }
    // One marker per cell at a column from the input; some cells none, some two.
    uint32_t seed = in.U32();
    for (int g = 0; g < 256 && (g + 1) * cellHeight <= height; g++) {
        seed = seed * 1664525u + 1013904223u;
        int column = (int)(seed >> 24) % (cellWidth + 2);  // the last two: no marker
        Argb* top = &strip[(size_t)g * cellWidth * cellHeight];
        if (column < cellWidth) top[column] = (seed & 1 ? 0xFFFF00FFu : 0x00FF00FFu);
        if ((seed >> 8 & 15) == 0) top[(seed >> 12) % cellWidth] = 0x80FF00FFu;
    }
    RegisterFakeImage(L"TYPE_EN_RU", strip, cellWidth, height);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in = {data, size, 0};
    SetUpFuzzCanvas(in);
    MakeStrip(in);
    BitmapFont font(L"TYPE_EN_RU");
    font.lineSpacing = in.Int(-2, 4);
    font.charSpacing = in.Int(-2, 4);
    const int32_t w = canvas.viewFirstPixel ? canvas.viewMaxX : canvas.width;
    const int32_t h = canvas.viewFirstPixel ? canvas.viewMaxY : canvas.height;
    int32_t x = in.Position(w), y = in.Position(h);
    uint8_t f = in.Byte();
    int32_t flags = f < 200 ? USED_FLAGS[f % 10] : (int32_t)in.U32();
    // The rest of the input is the text; byte 0 ends it (and starts a second one).
    std::string text, second;
    while (in.More()) {
        char c = (char)in.Byte();
        if (!c) break;
        text += c;
    }
    while (in.More()) second += (char)in.Byte();
    font.SetText(x, y, flags, text.c_str());
    font.RenderText();
    CheckFuzzCanvas("RenderText");
    // A null text keeps the previous one; a new text may follow unmeasured.
    font.SetText(y, x, flags ^ PLACE_HORIZONTAL_MASK, nullptr);
    font.RenderText();
    CheckFuzzCanvas("RenderText (kept text)");
    font.SetText(x, y, (int32_t)second.size() - 8, second.c_str());
    font.RenderText();
    CheckFuzzCanvas("RenderText (second text)");
    return 0;
}
