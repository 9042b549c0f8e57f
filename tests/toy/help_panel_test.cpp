/*
 * Draws the help panel without its text on white canvases of several sizes and finds the panel
 * from the pixels that changed, so position, clipping and colour are checked against worked
 * numbers. A second test pins the help string's length, line count, widest line, start and end.
 */
#include <string.h>
#include "tests/toy/toy_fixture.h"

using HelpPanelTest = ToyTest;

// All four edges are inclusive: 408 to 615 is 208 columns.
struct Box { int left, top, right, bottom; };

// The bounding box of the pixels that differ from `fill`.
static Box ChangedBox(Argb fill) {
    // Starts inside out, so the first differing pixel sets all four edges; if nothing differs,
    // right and bottom stay -1.
    Box b = {canvas.viewWidth, canvas.viewHeight, -1, -1};
    for (int y = 0; y < canvas.viewHeight; y++)
        for (int x = 0; x < canvas.viewWidth; x++)
            if (PixelAt(x, y) != fill) {
                if (x < b.left) b.left = x;
                if (x > b.right) b.right = x;
                if (y < b.top) b.top = y;
                if (y > b.bottom) b.bottom = y;
            }
    return b;
}

TEST_F(HelpPanelTest, PanelIsCentredAndMultipliesTheWaves) {
    struct Case { int width, height; Box panel; } cases[] = {
        {1024, 768, {408, 259, 615, 508}},
        {1024, 1025, {408, 387, 615, 637}},  // odd height: 251 rows
        {800, 600, {296, 175, 503, 424}},
        {200, 200, {-4, -25, 203, 224}},      // larger than the viewport: clipped
    };
    for (const Case& c : cases) {
        MakeTestCanvas(c.width, c.height, 0xFFFFFFFFu);
        toyState.helpFont = nullptr;  // no text: the panel alone
        DrawHelpPanel();
        Box b = ChangedBox(0xFFFFFFFFu);
        // ChangedBox sees only the viewport, so the expected box is cut to it: at 200 x 200, {-4,
        // -25, 203, 224} becomes {0, 0, 199, 199}.
        Box clipped = {c.panel.left < 0 ? 0 : c.panel.left, c.panel.top < 0 ? 0 : c.panel.top,
                       c.panel.right > c.width - 1 ? c.width - 1 : c.panel.right,
                       c.panel.bottom > c.height - 1 ? c.height - 1 : c.panel.bottom};
        EXPECT_EQ(b.left, clipped.left) << c.width << "x" << c.height;
        EXPECT_EQ(b.top, clipped.top) << c.width << "x" << c.height;
        EXPECT_EQ(b.right, clipped.right) << c.width << "x" << c.height;
        EXPECT_EQ(b.bottom, clipped.bottom) << c.width << "x" << c.height;
        // Inside, away from the rounded corners, white is multiplied by 0x32:
        // 255 * t / 256 with t = (255 + 50 * 255) / 256 = 50 for the colour
        // bytes (49) and t = 255 * 255 / 256 = 254 for alpha (253).
        int mx = (c.panel.left + c.panel.right) / 2, my = (c.panel.top + c.panel.bottom) / 2;
        EXPECT_EQ(PixelAt(mx, my), 0xFD313131u) << c.width << "x" << c.height;
        EXPECT_TRUE(GuardsIntact());
    }
}

TEST_F(HelpPanelTest, HelpTextIsTwentyLinesOf431Bytes) {
    EXPECT_EQ(strlen(HELP_TEXT), 431u);
    // Lines start at 1 because the last one has no newline: 20 lines hold 19 newlines.
    int lines = 1, widest = 0, run = 0;
    for (const char* p = HELP_TEXT; *p; p++) {
        if (*p == '\n') {
            lines++;
            run = 0;
        } else if (++run > widest) {
            widest = run;
        }
    }
    EXPECT_EQ(lines, 20);
    EXPECT_EQ(widest, 79);
    // 43 is the whole literal: 12 + 3 for the heading and its newlines, 27 + 1 for the next line.
    EXPECT_EQ(strncmp(HELP_TEXT, "Conrol Keys:\n\n\nQutes, Enter - change Color\n", 43), 0);
    EXPECT_STREQ(HELP_TEXT + 431 - 29, "And... - Mouse Click & Motion");
}
