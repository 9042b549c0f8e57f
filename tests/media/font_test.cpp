// BitmapFont: the real font's advance table and markers, measuring, placing
// and the pen positions of RenderText. Pen positions are read from a made-up
// font whose every cell carries a stamp pixel naming its byte at column 0, row 1.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "media/font.h"
#include "tests/media/font_expectations.h"
#include "tests/media/media_fixture.h"

using FontTest = MediaTest;


// Checks loading, measuring, placing and rendering of bitmap fonts by reading the font's fields
// and then the canvas. Two sorts of strip are used: the real one, compared with ListedAdvance, and
// strips built by MadeUpFont, which must be registered with the fake decoder before a BitmapFont
// loads them by name. In a built strip every cell carries its own byte as a pixel colour, so after
// SetText and RenderText a scan by Stamps gives back which glyph was drawn and where the pen
// stood.
static const Argb BLACK = 0xFF000000u, MAGENTA = 0xFFFF00FFu;

// The byte goes into green, blue is always 1 and red 0, so even byte 0 differs from the black
// cell: 'a' (0x61) gives 0xFF006101.
static Argb Stamp(int g) { return 0xFF000000u | (Argb)g << 8 | 0x01; }

// A font strip of 256 cells of width x cellHeight: the marker at `advance(g)`
// (none where it returns -1) and the stamp of g at (0, 1).
static std::vector<Argb> MadeUpFont(int width, int cellHeight, int (*advance)(int)) {
    // Cells are stacked top to bottom, so byte g starts at pixel g * width * cellHeight; for 8 x
    // 10 cells 'A' starts at 65 * 80 = 5200.
    std::vector<Argb> p((size_t)width * cellHeight * 256, BLACK);
    for (int g = 0; g < 256; g++) {
        Argb* cell = p.data() + (size_t)g * width * cellHeight;
        // The advance must be less than the width, or the marker would leave row 0.
        if (advance(g) >= 0) cell[advance(g)] = MAGENTA;
        // Index width is column 0 of row 1, so the cells must be at least two rows high.
        cell[width] = Stamp(g);
    }
    return p;
}

// Advances run from 2 to 6, which keeps markers inside a cell 8 wide. Byte 1 has advance 0, the
// case where only the spacing moves the pen.
static int MadeUpAdvance(int g) { return g == 1 ? 0 : g % 5 + 2; }

// The cell's top left corner on the canvas, and the byte drawn there.
struct Stamped { int x, y, g; };

// Every stamp on the canvas, top to bottom, left to right.
static std::vector<Stamped> Stamps() {
    // The row-by-row scan returns glyphs in reading order as long as the lines do not share stamp
    // rows, so tests can index the result by position in the text.
    std::vector<Stamped> out;
    for (int y = 0; y < canvas.viewHeight; y++)
        for (int x = 0; x < canvas.viewWidth; x++) {
            Argb p = PixelAt(x, y);
            // Only a blue of exactly 1 with no red counts. The stamp sits in row 1 of its cell,
            // hence y - 1 for the cell's top.
            if ((p & 0xFF) == 0x01 && (p & 0xFF0000) == 0) out.push_back({x, y - 1, (int)(p >> 8 & 0xFF)});
        }
    return out;
}

TEST_F(FontTest, TheRealFontHasTheListedAdvancesAndLosesItsMarkers) {
    // An unreadable file stops the test here with its own message, before the checks on the font
    // can fail for that reason.
    ASSERT_FALSE(RealFontPixels().empty()) << "resources/type_en_ru.gif not readable";
    BitmapFont font(L"TYPE_EN_RU");
    ASSERT_TRUE(font.glyphs && font.glyphs->pixels);
    EXPECT_EQ(font.cellWidth, 8);
    EXPECT_EQ(font.cellHeight, 10);
    for (int g = 0; g < 256; g++) EXPECT_EQ(font.advance[g], ListedAdvance(g)) << "byte " << g;
    const Argb* strip = font.glyphs->pixels;
    for (int i = 0; i < 8 * 2560; i++) {
        Argb p = strip[i];
        // Colours are compared without alpha, so a marker that had only its alpha changed would
        // still be found.
        ASSERT_NE(p & 0xFFFFFF, 0xFF00FFu) << "marker left at row " << i / 8;
        ASSERT_TRUE(p == BLACK || p == 0xFF303030u || p == 0xFF707070u) << std::hex << p;
    }
    // The pixel that held the marker must now be black. For 'A', with advance 7, that is strip[65
    // * 80 + 7] = strip[5207].
    for (int g = 0; g < 256; g++) EXPECT_EQ(strip[g * 80 + font.advance[g]], BLACK);
    // The original strip had exactly one marker per cell, in row 0.
    const std::vector<Argb>& original = RealFontPixels();
    for (int g = 0; g < 256; g++) {
        int markers = 0;
        // A marker below row 0 counts as 100, so the sum is 1 only for a single marker in the
        // first 8 pixels of the cell.
        for (int i = 0; i < 80; i++) markers += original[g * 80 + i] == MAGENTA ? (i < 8 ? 1 : 100) : 0;
        EXPECT_EQ(markers, 1) << "byte " << g;
    }
}

// A line's width is the sum of its advances plus one pixel between neighbours: "AB" is 7 + 1 + 7 =
// 15. An empty line has no glyph but still loses one spacing, which gives -1, while the block's
// width does not fall below 0.
TEST_F(FontTest, MeasureTextCases) {
    BitmapFont font(L"TYPE_EN_RU");
    struct Case { std::string text; int width, height; std::vector<int> lines; } cases[] = {
        {"AB", 15, 10, {15}},
        {"", 0, 10, {-1}},
        {"\n", 0, 20, {-1, -1}},
        {"A\n\nBB", 15, 30, {7, -1, 15}},
        {"\r", 0, 10, {0}},                   // 13 is a glyph of advance 0, not a break
        {"\xC0\xE3\xFE", 19, 10, {19}},       // А г ю: 7 + 1 + 4 + 1 + 6
        {"i.l", 5, 10, {5}},
        {"\x01\x02", 1, 10, {1}},             // control codes: charSpacing only
    };
    // The same font takes all cases in turn, so each SetText must replace the previous
    // measurement: "\r" must return to one line after a text of three.
    for (const Case& c : cases) {
        font.SetText(0, 0, 1, c.text.c_str());
        EXPECT_EQ(font.blockWidth, c.width) << '"' << c.text << '"';
        EXPECT_EQ(font.blockHeight, c.height) << '"' << c.text << '"';
        // This has to stop the test on a mismatch, because the loop below indexes lineWidths by
        // the expected count.
        ASSERT_EQ(font.lineCount, (int)c.lines.size()) << '"' << c.text << '"';
        for (size_t n = 0; n < c.lines.size(); n++) EXPECT_EQ(font.lineWidths[n], c.lines[n]);
    }
}

TEST_F(FontTest, TheHelpTextMeasuresAndPlacesAsThePanelNeedsAndDrawsInside) {
    // The sizes and positions below hold for exactly this text.
    ASSERT_EQ(strlen(HELP_TEXT), 431u);
    BitmapFont font(L"TYPE_EN_RU");
    font.SetText(0, 0, PLACE_CENTRED | BLEND_ADD, HELP_TEXT);
    // The dotted rows are the widest lines: 79 dots of 1 plus 78 spacings make 157. The height is
    // 19 line feeds plus one, times 10.
    EXPECT_EQ(font.blockWidth, 157);
    EXPECT_EQ(font.blockHeight, 200);
    EXPECT_EQ(font.lineCount, 20);
    EXPECT_EQ(font.glyphs->mode, BLEND_ADD);
    // Half sizes truncate: 512 - 157 / 2 = 434 and 384 - 200 / 2 = 284. Right and bottom are
    // inclusive: 434 + 157 - 1 = 590.
    EXPECT_EQ(font.rect.left, 434);
    EXPECT_EQ(font.rect.top, 284);
    EXPECT_EQ(font.rect.right, 590);
    EXPECT_EQ(font.rect.bottom, 483);
    font.RenderText();
    // Every glyph the help uses at a line's start is lit in its first column:
    // each non-empty line starts at 434, and nothing is drawn outside the block.
    int firstX[20];
    // A start value beyond the canvas: a line that draws nothing keeps it and fails the comparison
    // with 434.
    for (int n = 0; n < 20; n++) firstX[n] = 100000;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            Argb p = PixelAt(x, y);
            if (p & 0xFFFFFF) {
                ASSERT_TRUE(x >= 434 && x <= 590 && y >= 284 && y <= 483) << x << "," << y;
                ASSERT_NE(p & 0xFFFFFF, 0xFF00FFu);
                int n = (y - 284) / 10;
                if (x < firstX[n]) firstX[n] = x;
            }
        }
    const char* p = HELP_TEXT;
    for (int n = 0; n < 20; n++) {
        // The last line has no line feed, so end is null there and the line runs to the
        // terminator.
        const char* end = strchr(p, '\n');
        bool empty = (end ? end : p + strlen(p)) == p;
        if (!empty) {
            EXPECT_EQ(firstX[n], 434) << "line " << n + 1;
        }
        p = end ? end + 1 : p;
    }
}

TEST_F(FontTest, CentredAndRightAlignedLinesStartWhereTheRuleSays) {
    BitmapFont font(L"TYPE_EN_RU");
    // The second line is seven capitals of 7, then 4 + 1 + 1 + 1, plus ten spacings: 49 + 7 + 10 =
    // 66.
    const std::string text = std::string(79, '.') + "\nABCDEFGfil.";  // 157, then 66
    // The slack is 157 - 66 = 91: centring adds half of it, truncated to 45, right alignment adds
    // all of it, and both bits together fall back to the left edge.
    struct Case { int align, start; } cases[] = {
        {0, 434}, {TEXT_CENTER, 434 + 45}, {TEXT_RIGHT, 434 + 157 - 66}, {TEXT_CENTER | TEXT_RIGHT, 434},
    };
    for (const Case& c : cases) {
        SetViewport(0, 0, 1023, 767);
        // Pixels left by the previous alignment would otherwise be taken for the first lit column.
        ClearViewport();
        font.SetText(0, 0, 0xA3 | c.align, text.c_str());
        ASSERT_EQ(font.lineWidths[1], 66);
        ASSERT_EQ(font.rect.left, 434);
        font.RenderText();
        int first = 100000;
        // Only the ten rows of the second line are searched; the first fills the block and starts
        // at 434 in every case.
        for (int y = font.rect.top + 10; y < font.rect.top + 20; y++)
            for (int x = 0; x < 1024; x++)
                if ((PixelAt(x, y) & 0xFFFFFF) && x < first) first = x;
        EXPECT_EQ(first, c.start) << "alignment " << c.align;
    }
}

TEST_F(FontTest, ThePenMovesByAdvancePlusSpacingAndLinesByCellHeight) {
    RegisterFakeImage(L"made", MadeUpFont(8, 10, MadeUpAdvance), 8, 2560);
    BitmapFont font(L"made");
    for (int g = 0; g < 256; g++) ASSERT_EQ(font.advance[g], MadeUpAdvance(g));
    // 0xE9 and 0xFF are negative where char is signed, so they show that bytes are taken as
    // unsigned when a glyph is looked up. Byte 10 is the line break and draws nothing, which
    // leaves six glyphs.
    const unsigned char text[] = {'a', 1, 0xE9, 'b', 10, 0xFF, 'c', 0};
    font.SetText(100, 50, 3, (const char*)text);  // ADD, left and top at (100, 50)
    font.RenderText();
    std::vector<Stamped> s = Stamps();
    ASSERT_EQ(s.size(), 6u);
    int x = 100;
    const int first[] = {'a', 1, 0xE9, 'b'};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(s[i].g, first[i]);
        EXPECT_EQ(s[i].x, x);
        EXPECT_EQ(s[i].y, 50);
        // The pen goes 100, 105, 106, 112: 'a' advances 4, byte 1 advances 0 and 0xE9 advances 5,
        // each plus a spacing of 1.
        x += MadeUpAdvance(first[i]) + 1;
    }
    EXPECT_EQ(s[4].g, 0xFF);
    EXPECT_EQ(s[4].x, 100);
    EXPECT_EQ(s[4].y, 60);
    // 'c' follows 0xFF, whose advance is 255 % 5 + 2 = 2, so it stands at 103.
    EXPECT_EQ(s[5].x, 100 + MadeUpAdvance(0xFF) + 1);
}

TEST_F(FontTest, TextEndsAtItsTwoHundredFiftySixthLineFeedInMeasureAndRender) {
    RegisterFakeImage(L"made", MadeUpFont(8, 10, MadeUpAdvance), 8, 2560);
    BitmapFont font(L"made");
    std::string text;
    for (int n = 0; n < 300; n++) text += n < 255 ? "a\n" : "bb\n";
    font.lineSpacing = -9;  // lines one pixel apart, so all fit on the canvas
    // Mode ADD matters here: each line's black cells overlap the stamps of the line above, and a
    // copy would erase them.
    font.SetText(10, 10, 3, text.c_str());
    EXPECT_EQ(font.lineCount, MAX_TEXT_LINES);
    // 255 steps of 10 - 9 = 1 pixel, then the full height of the last cell.
    EXPECT_EQ(font.blockHeight, 10 + 255);
    EXPECT_EQ(font.lineWidths[254], MadeUpAdvance('a'));
    EXPECT_EQ(font.lineWidths[255], 2 * MadeUpAdvance('b') + 1);
    font.RenderText();
    std::vector<Stamped> s = Stamps();
    int lines = 0, lastY = -1;
    // Only a line's first glyph stands at x 10, so this counts lines; the second 'b' of the last
    // line is at 10 + 5 + 1 = 16.
    for (const Stamped& st : s)
        if (st.x == 10) lines++, lastY = st.y;
    EXPECT_EQ(lines, 256);
    EXPECT_EQ(lastY, 10 + 255);
}

TEST_F(FontTest, SetTextWithoutFlagsOrTextKeepsTheLastBlock) {
    BitmapFont font(L"TYPE_EN_RU");
    EXPECT_EQ(font.flags, -1);
    font.SetText(0, 0, PLACE_CENTRED | BLEND_ADD, "AB");
    SpriteRect r = font.rect;
    font.SetText(5, 6, 0, "ABCDEF");  // stored, neither measured nor placed
    EXPECT_STREQ(font.text, "ABCDEF");
    // Still the width of "AB"; "ABCDEF" would measure 6 * 7 + 5 = 47.
    EXPECT_EQ(font.blockWidth, 15);
    EXPECT_EQ(font.rect.left, r.left);
    EXPECT_EQ(font.x, 5);
    font.SetText(0, 0, 1, nullptr);  // a null text keeps the previous one
    EXPECT_STREQ(font.text, "ABCDEF");
    // The flags take effect even without a new text: the mode goes from ADD to 1.
    EXPECT_EQ(font.glyphs->mode, 1);
}

TEST_F(FontTest, AMissingOrUnusableFontDrawsNothing) {
    // The first name is not registered and reports an error. The second decodes without one, but
    // 255 rows over 256 cells give a cell height of 0.
    struct Case { const wchar_t* name; std::vector<Argb> pixels; int w, h, errors; } cases[] = {
        {L"absent", {}, 0, 0, 1},
        {L"short", std::vector<Argb>(8 * 255, MAGENTA), 8, 255, 0},  // fewer rows than cells
    };
    for (const Case& c : cases) {
        // The error count is compared exactly, so it has to start from zero in each case.
        ResetFakePlatform();
        if (!c.pixels.empty()) RegisterFakeImage(c.name, c.pixels, c.w, c.h);
        BitmapFont font(c.name);
        EXPECT_EQ(fakePlatform.runtimeErrors, c.errors);
        if (c.errors) {
            EXPECT_EQ(fakePlatform.lastRuntimeError, MISSING_IMAGE);
        }
        EXPECT_EQ(font.cellWidth, 0);
        EXPECT_EQ(font.cellHeight, 0);
        font.SetText(0, 0, PLACE_CENTRED | BLEND_ADD, "AB\nCD");
        font.RenderText();
        EXPECT_EQ(font.blockWidth, 1);  // every advance 0: one spacing between two glyphs
        EXPECT_EQ(ChangedOutsideViewport(0), 0);
        for (int y = 0; y < 768; y += 3)
            for (int x = 0; x < 1024; x += 3) ASSERT_EQ(PixelAt(x, y), 0u);
    }
    BitmapFont unset(L"TYPE_EN_RU");
    unset.RenderText();  // no text yet
    EXPECT_EQ(Stamps().size(), 0u);
}

static int NoMarker(int) { return -1; }
// Advances 0 to 3, which fit a cell 4 wide.
static int NarrowAdvance(int g) { return g % 4; }

TEST_F(FontTest, CellsWithoutMarkersAdvanceByTheCellWidthAndNarrowFontsWork) {
    RegisterFakeImage(L"plain", MadeUpFont(8, 10, NoMarker), 8, 2560);
    BitmapFont plain(L"plain");
    // With no marker in the cell the advance is the full cell width.
    for (int g = 0; g < 256; g++) ASSERT_EQ(plain.advance[g], 8);
    RegisterFakeImage(L"narrow", MadeUpFont(4, 12, NarrowAdvance), 4, 12 * 256);
    plain.LoadFont(L"narrow");  // a reload replaces glyphs and every advance
    EXPECT_EQ(plain.cellWidth, 4);
    EXPECT_EQ(plain.cellHeight, 12);
    for (int g = 0; g < 256; g++) ASSERT_EQ(plain.advance[g], g % 4);
    plain.SetText(20, 20, 3, "ABC\nD");
    plain.RenderText();
    std::vector<Stamped> s = Stamps();
    ASSERT_EQ(s.size(), 4u);
    // 'A' is 65, advance 65 % 4 = 1, so 'B' stands at 22. 'D' is one cell height lower, at 20 +
    // 12.
    EXPECT_EQ(s[1].x, 20 + 'A' % 4 + 1);
    EXPECT_EQ(s[3].y, 32);
}

TEST_F(FontTest, CellsOneRowHighStillLoseTheirMarkers) {
    std::vector<Argb> strip(8 * 256, BLACK);
    // Every cell is a single row of 8 pixels with its marker in the last column. For byte 255 the
    // row below would lie past the end of the strip.
    for (int g = 0; g < 256; g++) strip[g * 8 + 7] = MAGENTA;  // row 1 is the next cell's marker
    RegisterFakeImage(L"flat", strip, 8, 256);
    BitmapFont font(L"flat");
    EXPECT_EQ(font.cellHeight, 1);
    for (int i = 0; i < 8 * 256; i++) ASSERT_NE(font.glyphs->pixels[i], MAGENTA) << i;
    EXPECT_EQ(font.advance['A'], 7);
}

TEST_F(FontTest, NoMarkerEverReachesTheCanvas) {
    BitmapFont font(L"TYPE_EN_RU");
    std::string all;
    for (int g = 1; g < 256; g++)
        if (g != 10) all += (char)g;
    font.SetText(0, 0, 0xA1, all.c_str());  // copy: every cell whole, as it is
    font.RenderText();
    int lit = 0;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            Argb p = PixelAt(x, y);
            ASSERT_NE(p & 0xFFFFFF, 0xFF00FFu) << x << "," << y;
            lit += (p & 0xFFFFFF) != 0;
        }
    // Without this a blank canvas would pass the marker check.
    EXPECT_GT(lit, 1000);
}
