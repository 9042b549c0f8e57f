#include <algorithm>
#include "media/font.h"
#include "media/image.h"
#include "base/pacer.h"
#include "tests/support/fake_images.h"
#include "tests/toy/toy_fixture.h"

class IntroTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        ClearFakeImages();
        MakeTestCanvas(1024, 768, 0xFF777777u);
        canvas.backgroundColor = 0xFF123456u;
    }
    void TearDown() override {
        ClearFakeImages();
        canvas.backgroundColor = 0xFF000000u;
        ToyTest::TearDown();
    }
    // An opaque image whose every pixel says where it is.
    static std::vector<Argb> Pattern(int w, int h, Argb base) {
        std::vector<Argb> p((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) p[(size_t)y * w + x] = base | (Argb)(x & 0xFF) << 8 | (Argb)(y & 0xFF);
        return p;
    }
};

TEST_F(IntroTest, LogoInformationAndAddressLines) {
    const std::vector<Argb> logo = Pattern(655, 214, 0xFF400000u), info = Pattern(152, 13, 0xFF800000u),
                            url = Pattern(108, 13, 0xFFC00000u);
    RegisterFakeImage(L"LoadScr", logo, 655, 214);
    RegisterFakeImage(L"InfoScr", info, 152, 13);
    RegisterFakeImage(L"UrlScr", url, 108, 13);
    PaintIntro();
    EXPECT_EQ(canvas.backgroundColor, 0xFF123456u);  // as it was
    EXPECT_EQ(fakePlatform.blits, 1);                 // presented once
    EXPECT_EQ(fakePlatform.runtimeErrors, 0);
    // The address line: each pixel tinted (channel * 0xAA >> 8, alpha kept)
    // becomes a one-pixel dot at coverage 255 over transparent black, i.e.
    // (0 + 255 s) / 256 per byte, two pixels apart from (405 + 1, 506 + 1).
    auto dot = [](Argb p) {
        Argb out = 0;
        for (int i = 0; i < 4; i++) {
            uint32_t s = p >> (8 * i) & 0xFF;
            if (i < 3) s = s * 0xAA >> 8;
            out |= (255 * s / 256) << (8 * i);
        }
        return out;
    };
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            Argb expected = 0;  // cleared to transparent black
            if (x >= 185 && x <= 839 && y >= 277 && y <= 490)
                expected = logo[(size_t)(y - 277) * 655 + (x - 185)];
            else if (x >= 436 && x <= 587 && y >= 743 && y <= 755)
                expected = info[(size_t)(y - 743) * 152 + (x - 436)];
            else if (x >= 406 && x <= 406 + 214 && y >= 507 && y <= 507 + 24 && (x - 406) % 2 == 0 &&
                     (y - 507) % 2 == 0)
                expected = dot(url[(size_t)(y - 507) / 2 * 108 + (x - 406) / 2]);
            ASSERT_EQ(PixelAt(x, y), expected) << x << ", " << y;
        }
}

TEST_F(IntroTest, InformationLineSitsTwelveAboveTheBottomWhateverTheHeight) {
    RegisterFakeImage(L"InfoScr", std::vector<Argb>(152 * 13, 0xFFFFFFFFu), 152, 13);
    for (int height : {600, 768, 1025}) {
        MakeTestCanvas(1024, height, 0xFF777777u);
        PaintIntro();
        EXPECT_EQ(PixelAt(512, height - 13), 0xFFFFFFFFu) << height;
        EXPECT_EQ(PixelAt(512, height - 12), 0u) << height;
        EXPECT_EQ(PixelAt(512, height - 25), 0xFFFFFFFFu) << height;
        EXPECT_EQ(PixelAt(512, height - 26), 0u) << height;
    }
}

TEST_F(IntroTest, MissingImagesLeaveTheAddressLineAtSixteen) {
    RegisterFakeImage(L"UrlScr", std::vector<Argb>(108 * 13, 0xFFFFFFFFu), 108, 13);
    PaintIntro();
    EXPECT_EQ(canvas.backgroundColor, 0xFF123456u);
    EXPECT_GE(fakePlatform.runtimeErrors, 1);  // the loader's message for the others
    EXPECT_EQ(PixelAt(406, 17), 0xFEA8A8A8u);   // 255 * 0xAA >> 8 = 169, then 255 * 169 / 256 = 168
    EXPECT_EQ(PixelAt(406, 16), 0u);
}

TEST_F(IntroTest, WithoutABackBufferNothingIsDrawnOrPresented) {
    Argb* kept = canvas.pixels;
    canvas.pixels = nullptr;
    PaintIntro();
    canvas.pixels = kept;
    EXPECT_EQ(fakePlatform.blits, 0);
    EXPECT_EQ(canvas.backgroundColor, 0xFF123456u);
}

// The help text with the program's font, added over the darkened panel: it
// lies inside the 157 x 200 block at (434, 284), and adds only the font's greys.
TEST_F(IntroTest, HelpTextLiesInItsBlockAndAddsTheFontsGreys) {
    if (RealFontPixels().empty()) GTEST_SKIP() << "the font file is missing";
    MakeTestCanvas(1024, 768, 0xFF606060u);
    toyState.helpFont = nullptr;
    DrawHelpPanel();
    std::vector<Argb> panel(1024 * 768);
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) panel[(size_t)y * 1024 + x] = PixelAt(x, y);
    MakeTestCanvas(1024, 768, 0xFF606060u);
    toyState.helpFont = new BitmapFont(L"TYPE_EN_RU");
    DrawHelpPanel();
    delete toyState.helpFont;
    toyState.helpFont = nullptr;
    int lit = 0, left = 1024, top = 768, right = -1, bottom = -1;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) {
            Argb before = panel[(size_t)y * 1024 + x], now = PixelAt(x, y);
            // The font's opaque black adds nothing but lifts the alpha byte.
            if ((now & 0xFFFFFF) == (before & 0xFFFFFF)) continue;
            lit++;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            for (int i = 0; i < 3; i++) {
                int added = (int)(now >> (8 * i) & 0xFF) - (int)(before >> (8 * i) & 0xFF);
                ASSERT_TRUE(added == 48 || added == 112) << x << ", " << y << " adds " << added;
            }
        }
    EXPECT_GT(lit, 1000);
    EXPECT_GE(left, 434);
    EXPECT_GE(top, 284);
    EXPECT_LE(right, 590);
    EXPECT_LE(bottom, 483);
    EXPECT_LE(left, 436);   // the lines start at the block's left edge
    EXPECT_GE(bottom, 475); // and the last one is in the block's last cell row
}
