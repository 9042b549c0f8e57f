// BaseSPR: anchoring, the mode rule, loading through the decoder, and draws
// (blit, clipped, dot matrix) read back from the canvas.
#include <gtest/gtest.h>
#include <vector>
#include "canvas/rect_draw.h"
#include "media/sprite.h"
#include "base/memory.h"
#include "tests/media/media_fixture.h"

using SpriteTest = MediaTest;

// Tests sprites by registering small images with the fake decoder, loading them by name, and
// comparing the canvas pixel by pixel after Place and Draw. Place sets the rect and the mode that
// a later Draw(-1) uses, so it has to come first. Pattern puts the pixel's index into the low
// byte, so a draw that is shifted or uses a wrong row length shows up. Blended results are
// compared with ReferencePixel and CoveragePixel. LoadTint is shared state that each load uses up.
static std::vector<Argb> Pattern(int w, int h, Argb alpha = 0xFF000000u) {
    std::vector<Argb> p(w * h);
    for (int i = 0; i < w * h; i++) p[i] = alpha | ((Argb)(i * 37 + 11) << 8 & 0xFFFF00) | (Argb)i;
    return p;
}

TEST_F(SpriteTest, PlaceRectAnchorsOnTheViewport) {
    // Right and bottom are inclusive. The logo's left edge is 512 - 655 / 2 = 185 and its right
    // edge 185 + 655 - 1 = 839. From the far edges x and y count inwards: 1024 - 7 - 10 = 1007.
    // With dots a side of n pixels takes n * (dotSize + dotGap) - dotGap, so 108 becomes 108 * 2 -
    // 1 = 215. An empty image gives a right edge of -1.
    struct Case { int x, y, w, h, flags, dotSize, dotGap; SpriteRect expect; } cases[] = {
        {0, 0, 655, 214, PLACE_CENTRED | BLEND_COPY, 0, 1, {185, 277, 839, 490}},   // the logo: centred both ways
        {0, 12, 152, 13, PLACE_HCENTER | PLACE_BOTTOM | BLEND_COPY, 0, 1, {436, 743, 587, 755}},    // information line: 12 above the bottom
        {0, 506, 108, 13, 33, 1, 1, {405, 506, 619, 530}},   // address line as dots: 215 x 25
        {0, 0, 108, 13, 0, 2, 3, {0, 0, 536, 61}},           // 108 * 5 - 3, 13 * 5 - 3
        {7, 9, 10, 20, PLACE_HORIZONTAL_MASK, 0, 1, {7, 9, 16, 28}},          // both horizontal bits: left edge
        {7, 9, 10, 20, PLACE_VERTICAL_MASK, 0, 1, {7, 9, 16, 28}},          // both vertical bits: top edge
        {7, 9, 10, 20, 0xF0, 0, 1, {7, 9, 16, 28}},
        {7, 9, 10, 20, PLACE_RIGHT | PLACE_BOTTOM, 0, 1, {1007, 739, 1016, 758}},
        {-5, -3, 11, 7, PLACE_HCENTER | PLACE_VCENTER, 0, 1, {502, 378, 512, 384}},  // halves truncate: 5, 3
        {0, 0, 0, 0, 0, 0, 1, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        SpriteRect r = PlaceRect(c.x, c.y, c.w, c.h, c.flags, c.dotSize, c.dotGap);
        EXPECT_EQ(r.left, c.expect.left) << "flags " << c.flags << " w " << c.w;
        EXPECT_EQ(r.top, c.expect.top) << "flags " << c.flags << " w " << c.w;
        EXPECT_EQ(r.right, c.expect.right) << "flags " << c.flags << " w " << c.w;
        EXPECT_EQ(r.bottom, c.expect.bottom) << "flags " << c.flags << " w " << c.w;
    }
}

TEST_F(SpriteTest, PlaceRectUsesTheViewportNotTheCanvas) {
    // The results are relative to the viewport's corner: centring 20 in 200 gives 90, with the 100
    // of the left edge not added. Anchored at the right, 200 - 4 - 20 = 176.
    SetViewport(100, 50, 299, 149);  // 200 x 100
    SpriteRect r = PlaceRect(0, 0, 20, 10, PLACE_CENTRED | BLEND_COPY, 0, 1);
    EXPECT_EQ(r.left, 90);
    EXPECT_EQ(r.top, 45);
    r = PlaceRect(4, 6, 20, 10, PLACE_RIGHT | PLACE_BOTTOM, 0, 1);
    EXPECT_EQ(r.left, 176);
    EXPECT_EQ(r.bottom, 93);
}

TEST_F(SpriteTest, PlaceRectSaturatesInsteadOfWrapping) {
    // The width with dots would be 2000000000 * 200 - 100, far beyond 32 bits.
    SpriteRect r = PlaceRect(0, 0, 2000000000, 2000000000, 0, 100, 100);
    EXPECT_EQ(r.right, INT32_MAX);
    EXPECT_EQ(r.bottom, INT32_MAX);
}

TEST_F(SpriteTest, ModeRuleBlendsOnlyImagesWithVaryingAlpha) {
    RegisterFakeImage(L"opaque", Pattern(2, 2), 2, 2);
    RegisterFakeImage(L"holes", {0xFF000000, 0x80000000, 0, 0xFF000000}, 2, 2);
    // Only the low four bits choose the mode. Copy turns into BLEND_ALPHA when the image's alpha
    // varies; the other modes stay as asked, and 0x10 leaves mode 0.
    struct Case { const wchar_t* name; int flags, expect; } cases[] = {
        {L"opaque", PLACE_CENTRED | BLEND_COPY, BLEND_COPY}, {L"holes", PLACE_CENTRED | BLEND_COPY, BLEND_ALPHA},
        {L"holes", PLACE_CENTRED | BLEND_ADD, BLEND_ADD},
        {L"opaque", 0xA2, BLEND_ALPHA}, {L"holes", 0x1A, BLEND_SCREEN}, {L"holes", 0x10, 0},
    };
    for (const Case& c : cases) {
        BaseSPR s(c.name);
        ASSERT_TRUE(s.pixels);
        EXPECT_EQ(s.Place(0, 0, c.flags), 1);
        EXPECT_EQ(s.mode, c.expect) << "flags " << c.flags;
        s.Draw(c.flags & 0x0F);  // an override goes through the same rule
        EXPECT_EQ(s.mode, c.expect) << "override " << (c.flags & 0x0F);
    }
}

TEST_F(SpriteTest, LoadTakesTheDecodedImageAndResetsTheTint) {
    RegisterFakeImage(L"LoadScr", std::vector<Argb>(655 * 214, 0xFF707070), 655, 214);
    LoadTint = 0xFFAAAAAA;
    // The tint set above applies to this load.
    BaseSPR s(L"loadscr");  // names match without regard to case
    EXPECT_EQ(s.width, 655);
    EXPECT_EQ(s.height, 214);
    EXPECT_EQ(s.alphaVaries, 0);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.dotSize, 0);
    EXPECT_EQ(s.dotGap, 1);
    EXPECT_EQ(s.pixels[0], 0xFF4A4A4Au);  // tinted while decoding
    EXPECT_EQ((uintptr_t)s.pixels % 16, 0u);
    // The load has put the tint back, so the reload below gets the plain 0xFF707070.
    EXPECT_EQ(LoadTint, 0xFFFFFFFFu);
    // Values other than the defaults, so that the reset by Load can be seen.
    s.dotSize = 3;
    s.dotGap = 2;
    EXPECT_EQ(s.Load(L"LoadScr"), 1);  // reloading replaces pixels, resets the dot layout
    EXPECT_EQ(s.pixels[0], 0xFF707070u);
    EXPECT_EQ(s.dotSize, 0);
    EXPECT_EQ(s.dotGap, 1);
    EXPECT_EQ(fakePlatform.runtimeErrors, 0);
}

TEST_F(SpriteTest, AMissingImageLeavesAnEmptySpriteThatDrawsNothing) {
    LoadTint = 0xFFAAAAAA;
    BaseSPR s(L"NoSuchImage");
    EXPECT_EQ(fakePlatform.runtimeErrors, 1);
    EXPECT_EQ(fakePlatform.lastRuntimeError, MISSING_IMAGE);
    EXPECT_EQ(LoadTint, 0xFFFFFFFFu);  // reset after a failed load too
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    // Place reports 0 and leaves the rect at zeros when there are no pixels.
    EXPECT_EQ(s.Place(10, 10, PLACE_CENTRED | BLEND_COPY), 0);
    EXPECT_EQ(s.rect.left, 0);
    EXPECT_EQ(s.rect.right, 0);
    s.Draw(-1);
    s.Draw(1);
    EXPECT_EQ(ChangedOutsideViewport(0), 0);
    for (int y = 0; y < 768; y += 7)
        for (int x = 0; x < 1024; x += 7) ASSERT_EQ(PixelAt(x, y), 0u);

    BaseSPR none(nullptr);  // no name: empty, no message
    EXPECT_EQ(none.pixels, nullptr);
    // Still the one error from the missing name above.
    EXPECT_EQ(fakePlatform.runtimeErrors, 1);

    RegisterFakeImage(L"small", Pattern(3, 3), 3, 3);
    BaseSPR was(L"small");
    ASSERT_TRUE(was.pixels);
    // The old image is not kept: pixels and sizes go even though the new name was not found.
    EXPECT_EQ(was.Load(L"gone"), 0);  // a failed reload empties the sprite
    EXPECT_EQ(was.pixels, nullptr);
    EXPECT_EQ(was.width, 0);
}

TEST_F(SpriteTest, DrawCopiesAtTheRectAndDrawMinusOneKeepsPlacesMode) {
    std::vector<Argb> img = Pattern(5, 3);
    RegisterFakeImage(L"img", img, 5, 3);
    BaseSPR s(L"img");
    s.Place(20, 30, 1);
    s.Draw(-1);
    // The window is one pixel larger than the image on each side, so spilled pixels are caught as
    // well.
    for (int y = 29; y <= 33; y++)
        for (int x = 19; x <= 25; x++) {
            bool inside = x >= 20 && x < 25 && y >= 30 && y < 33;
            EXPECT_EQ(PixelAt(x, y), inside ? img[(y - 30) * 5 + x - 20] : 0u) << x << "," << y;
        }
    // Place chose ADD; Draw(-1) keeps it: a second draw adds the image again.
    s.Place(20, 30, 3);
    s.Draw(-1);
    // The first draw left the image itself on the canvas, so it is both background and source
    // here.
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(PixelAt(20 + i % 5, 30 + i / 5), ReferencePixel(BLEND_ADD, img[i], img[i]));
}

TEST_F(SpriteTest, FlagsOneOnATransparentSpriteBlends) {
    std::vector<Argb> img = {0x00FFFFFF, 0x80FF0000, 0xFF00FF00};
    RegisterFakeImage(L"glass", img, 3, 1);
    // A coloured background tells blending from copying: the first image pixel is white with alpha
    // 0 and has to leave the background as it was.
    for (int x = 0; x < 3; x++) SetPixelAt(100 + x, 100, 0xFF204060);
    BaseSPR s(L"glass");
    ASSERT_TRUE(s.alphaVaries);
    s.Place(100, 100, 1);
    s.Draw(-1);
    for (int x = 0; x < 3; x++) EXPECT_EQ(PixelAt(100 + x, 100), ReferencePixel(BLEND_ALPHA, 0xFF204060, img[x]));
}

TEST_F(SpriteTest, DrawClipsToTheViewport) {
    std::vector<Argb> img = Pattern(6, 4);
    RegisterFakeImage(L"img", img, 6, 4);
    BaseSPR s(L"img");
    SetViewport(10, 10, 109, 59);
    // The viewport is 100 x 50 and the image 6 x 4. At (-2, -1) two columns and one row are cut,
    // leaving 4 * 3; at (97, 48) columns 97 to 99 and rows 48 and 49 remain. The next four lie
    // just outside one edge each, and the last is whole.
    struct Case { int x, y, visible; } cases[] = {
        {-2, -1, 4 * 3}, {97, 48, 3 * 2}, {-6, 0, 0}, {100, 0, 0}, {0, -4, 0}, {0, 50, 0}, {40, 20, 24},
    };
    for (const Case& c : cases) {
        // The whole canvas is cleared before the viewport is narrowed again, so the check outside
        // the viewport compares against a background of 0.
        SetViewport(0, 0, 1023, 767);
        ClearViewport();  // background 0
        SetViewport(10, 10, 109, 59);
        s.Place(c.x, c.y, 1);
        s.Draw(-1);
        int seen = 0;
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 100; x++) {
                Argb got = PixelAt(x, y);
                // PixelAt counts from the viewport's corner, as Place does, so both use the same
                // coordinates.
                int j = x - c.x, i = y - c.y;
                bool inside = j >= 0 && j < 6 && i >= 0 && i < 4;
                ASSERT_EQ(got, inside ? img[i * 6 + j] : 0u) << "at " << c.x << "," << c.y;
                seen += inside;
            }
        EXPECT_EQ(seen, c.visible);
        EXPECT_EQ(ChangedOutsideViewport(0), 0) << "at " << c.x << "," << c.y;
    }
}

TEST_F(SpriteTest, ADotMatrixPutsEachPixelTwoApart) {
    std::vector<Argb> img = Pattern(4, 3);
    RegisterFakeImage(L"UrlScr", img, 4, 3);
    BaseSPR s(L"UrlScr");
    s.dotSize = 1;
    s.dotGap = 1;
    s.Place(50, 60, 1);
    // Four dots of 1 with three gaps of 1 make 7; three dots with two gaps make 5.
    EXPECT_EQ(s.rect.right - s.rect.left + 1, 7);
    EXPECT_EQ(s.rect.bottom - s.rect.top + 1, 5);
    s.Draw(-1);
    // A disc of diameter 1 covers its pixel fully: copy at coverage 255.
    for (int y = 58; y < 70; y++)
        for (int x = 48; x < 62; x++) {
            // The first dot is expected at (51, 61), one pixel right of and below the placed
            // corner, and the others at every second pixel from there.
            int j = x - 51, i = y - 61;
            // The sign is tested as well, because j = -2 is even too and would count as a dot.
            bool dot = j >= 0 && i >= 0 && j % 2 == 0 && i % 2 == 0 && j / 2 < 4 && i / 2 < 3;
            EXPECT_EQ(PixelAt(x, y), dot ? CoveragePixel(BLEND_COPY, PIXEL_WRITER, 0, img[i / 2 * 4 + j / 2], 255) : 0u) << x << "," << y;
        }
}

TEST_F(SpriteTest, ARectLargerThanTheImageDrawsOnlyTheImage) {
    std::vector<Argb> img = Pattern(4, 3);
    RegisterFakeImage(L"img", img, 4, 3);
    BaseSPR s(L"img");
    s.dotSize = 1;
    s.Place(10, 10, 1);  // sized 7 x 5 for dots
    // The rect keeps its 7 x 5 size, since only Place computes it, so Draw has to stop at the
    // image's own 4 x 3.
    s.dotSize = 0;       // then drawn as an image
    s.Draw(-1);
    for (int y = 8; y < 18; y++)
        for (int x = 8; x < 20; x++) {
            bool inside = x >= 10 && x < 14 && y >= 10 && y < 13;
            EXPECT_EQ(PixelAt(x, y), inside ? img[(y - 10) * 4 + x - 10] : 0u) << x << "," << y;
        }
    // Inclusive edges make this rect two pixels wide and one high.
    s.rect = {10, 20, 11, 20};  // a smaller rect draws its part, rows still 4 apart
    s.Draw(-1);
    EXPECT_EQ(PixelAt(10, 20), img[0]);
    EXPECT_EQ(PixelAt(11, 20), img[1]);
    EXPECT_EQ(PixelAt(12, 20), 0u);
}

TEST_F(SpriteTest, FreePixelsEmptiesTheSprite) {
    RegisterFakeImage(L"img", Pattern(2, 2), 2, 2);
    // Held by pointer so that the destructor runs inside the test, on a sprite whose pixels are
    // already gone.
    BaseSPR* s = new BaseSPR(L"img");
    s->FreePixels();
    EXPECT_EQ(s->pixels, nullptr);
    // An emptied sprite behaves like one that never loaded.
    EXPECT_EQ(s->Place(0, 0, 1), 0);
    s->FreePixels();  // twice is harmless
    delete s;
}
