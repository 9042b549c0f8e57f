// GDI+ decoding of the program's own resources (compiled into this program),
// of the test images beside them, and the missing-image box, under Wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "media/image.h"
#include "win32/image.h"
#include "media/font.h"
#include "base/memory.h"
#include "tests/media/font_expectations.h"

static const wchar_t MISSING_TEXT[] = L"BaseSPR : Load : JPG, GIF, PNG or BMP Resource Not Found";

// Decodes with the GDI+ use count checked on both sides.
static DecodedImage Decode(const wchar_t* name) {
    // Both values are compared with what they were rather than with zero, so the helper also works
    // while a test holds GDI+ itself. The caller owns the returned pixels and frees them with
    // AlignedFree.
    int before = gdiplusUse.useCount, running = gdiplusUse.started;
    DecodedImage image = DecodeImage(name);
    EXPECT_EQ(gdiplusUse.useCount, before) << "after " << std::string(name, name + wcslen(name));
    EXPECT_EQ(gdiplusUse.started, running);
    return image;
}

// The last three names repeat earlier resources in another case and must give the same sizes,
// since resource names are matched without regard to case.
TEST(MediaDecode, EveryResourceDecodesToItsSizeOpaque) {
    struct Case { const wchar_t* name; int w, h; } cases[] = {
        {L"LoadScr", 655, 214}, {L"InfoScr", 152, 13}, {L"UrlScr", 108, 13},
        {L"PreviewScr", 152, 112}, {L"TYPE_EN_RU", 8, 2560},
        {L"loadscr", 655, 214}, {L"previewSCR", 152, 112}, {L"Type_En_Ru", 8, 2560},  // any case
    };
    for (const Case& c : cases) {
        DecodedImage image = Decode(c.name);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_EQ(image.alphaVaries, 0);
        EXPECT_EQ(image.pixels[0] >> 24, 0xFFu);
        // The pixel block must start on a 16-byte boundary.
        EXPECT_EQ((uintptr_t)image.pixels % 16, 0u);
        AlignedFree(image.pixels);
    }
    EXPECT_EQ(gdiplusUse.useCount, 0);
    EXPECT_EQ(gdiplusUse.started, 0);  // shut down after each decode
}

// The test's own use keeps the count at 1 when the decode has finished. A decode that shut GDI+
// down regardless of the count would leave started at 0 here.
TEST(MediaDecode, ADecodeInsideAHeldUseKeepsGdiplusRunning) {
    ASSERT_TRUE(AcquireGdiplus());
    DecodedImage image = Decode(L"InfoScr");
    EXPECT_NE(image.pixels, nullptr);
    EXPECT_EQ(gdiplusUse.useCount, 1);
    EXPECT_EQ(gdiplusUse.started, 1);
    AlignedFree(image.pixels);
    ReleaseGdiplus();
    EXPECT_EQ(gdiplusUse.useCount, 0);
    EXPECT_EQ(gdiplusUse.started, 0);
    ReleaseGdiplus();  // one too many: stays at 0
    EXPECT_EQ(gdiplusUse.useCount, 0);
}

TEST(MediaDecode, ANameStoredAsBitmapAndAsDataIsTakenFromTheBitmap) {
    DecodedImage image = Decode(L"TwinImg");
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_EQ(image.width, 3);  // the BINARYDATA one is 5 x 4
    ASSERT_EQ(image.height, 2);
    const Argb G112 = 0xFF707070, G48 = 0xFF303030;
    // Row 0 is 112, 112, 48 and row 1 is 48, 112, 112. The rows differ, so an image decoded upside
    // down fails.
    const Argb expect[6] = {G112, G112, G48, G48, G112, G112};  // rows top-down
    for (int i = 0; i < 6; i++) EXPECT_EQ(image.pixels[i], expect[i]) << i;
    AlignedFree(image.pixels);
}

// A white tint has to be skipped rather than multiplied: 112 * 255 >> 8 is 111, so scaling by it
// would darken every grey by one. The decision ignores the tint's alpha, as the last two cases
// show.
TEST(MediaDecode, TheTintScalesEachByteAndKeepsOpaquePixelsOpaque) {
    struct Case { Argb tint, grey112, grey48; } cases[] = {
        {0xFFAAAAAA, 0xFF4A4A4A, 0xFF1F1F1F},  // 112 * 170 >> 8 = 74, 48 * 170 >> 8 = 31
        {0x00AAAAAA, 0xFF4A4A4A, 0xFF1F1F1F},  // alpha 0 * 255 = 0, then 255 OR-ed back
        {0x00FFFFFF, 0xFF707070, 0xFF303030},  // low bits 0xFFFFFF: no tint
        {0x12FFFFFF, 0xFF707070, 0xFF303030},
    };
    for (const Case& c : cases) {
        // The tint is a global that the decode reads, so it is set before the call.
        LoadTint = c.tint;
        DecodedImage image = Decode(L"TWINIMG");
        ASSERT_NE(image.pixels, nullptr);
        // Pixels 0 and 2 are the first of each grey in this image.
        EXPECT_EQ(image.pixels[0], c.grey112) << std::hex << c.tint;
        EXPECT_EQ(image.pixels[2], c.grey48) << std::hex << c.tint;
        AlignedFree(image.pixels);
    }
    // Back to no tint, or the tests that follow would decode darkened pixels.
    LoadTint = 0xFFFFFFFF;
}

TEST(MediaDecode, AnImageWithTransparencyReportsVaryingAlpha) {
    DecodedImage image = Decode(L"AlphaImg");
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.alphaVaries, 1);
    // Both pixels have the same colour bytes and differ only in alpha. Premultiplied by 0x80, the
    // red of 10 would have come out as about 5.
    EXPECT_EQ(image.pixels[0], 0xFF0A141Eu);
    EXPECT_EQ(image.pixels[1], 0x800A141Eu);  // not premultiplied
    AlignedFree(image.pixels);
}

// The image is one column of 256 cells, each 8 wide and 10 high, so a cell is 80 pixels and the
// cell number is the byte it draws. Magenta marks a column in the top row of a cell and appears
// nowhere else.
TEST(MediaDecode, TheFontHasFourColoursAndOneMarkerPerCell) {
    DecodedImage image = Decode(L"TYPE_EN_RU");
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_EQ(image.width * image.height, 8 * 2560);
    for (int i = 0; i < 8 * 2560; i++) {
        Argb p = image.pixels[i];
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFF303030u || p == 0xFF707070u || p == 0xFFFF00FFu)
            << std::hex << p << " at row " << std::dec << i / 8;
        if (p == 0xFFFF00FFu) {
            ASSERT_EQ(i / 8 % 10, 0) << "a marker below row 0 of cell " << i / 80;
        }
    }
    struct Case { int g, column; } cases[] = {{0, 0}, {' ', 5}, {'A', 7}, {'I', 3}, {'i', 1}, {'1', 2},
                                             {0xA8, 7}, {0xE3, 4}, {0xFE, 6}, {0xFF, 5}};
    for (const Case& c : cases) {
        int markers = 0, at = -1;
        // Scans the top row of the cell: for 'A', byte 65, that is pixels 5200 to 5207. The last
        // hit is kept, which is the only one when the count is 1.
        for (int x = 0; x < 8; x++)
            if (image.pixels[c.g * 80 + x] == 0xFFFF00FFu) markers++, at = x;
        EXPECT_EQ(markers, 1) << "byte " << c.g;
        EXPECT_EQ(at, c.column) << "byte " << c.g;
    }
    AlignedFree(image.pixels);
}

TEST(MediaDecode, ThePalettePicturesKeepTheirColours) {
    DecodedImage preview = Decode(L"PreviewScr");  // RLE8
    ASSERT_NE(preview.pixels, nullptr);
    EXPECT_EQ(preview.pixels[0], 0xFF009BFFu);  // the top band, in the toy's azure
    int white = 0;
    for (int i = 0; i < 152 * 112; i++) white += (preview.pixels[i] & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 14 * 18);  // a dot on every mass
    AlignedFree(preview.pixels);
    DecodedImage info = Decode(L"InfoScr");
    ASSERT_NE(info.pixels, nullptr);
    for (int i = 0; i < 152 * 13; i++) {
        // Equal red, green and blue bytes mean a grey, whatever its brightness.
        Argb p = info.pixels[i];
        ASSERT_TRUE((p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16 & 0xFF)) << std::hex << p;
    }
    EXPECT_EQ(info.pixels[0], 0xFF000000u);
    AlignedFree(info.pixels);
}

TEST(MediaDecode, ANameThatIsNoResourceIsOpenedAsAFile) {
    std::string here = __FILE__;
    std::string path = here.substr(0, here.rfind("tests/win/")) + "resources/test/twin.png";
    std::wstring wide(path.begin(), path.end());
    // Under Wine an absolute Unix path is reached through drive Z:, so the prefix is added only
    // when the plain path is not found.
    if (!FileExists(wide.c_str())) wide = L"Z:" + wide;
    ASSERT_TRUE(FileExists(wide.c_str()));
    DecodedImage image = Decode(wide.c_str());
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.pixels[0], 0xFFC81E1Eu);
    AlignedFree(image.pixels);
}

// The failure paths show the real "Process Runtime Error" box: the decode runs
// on a thread of its own while this one reads every box that opens and closes it.
struct BoxWatch {
    std::vector<std::wstring> texts;
};

// Called once for each child window of the box. Windows without text are passed over, and
// returning TRUE keeps the enumeration going, so the string gathers the message and the button
// captions, one to a line.
static BOOL CALLBACK CollectText(HWND child, LPARAM out) {
    wchar_t text[512];
    if (GetWindowTextW(child, text, 512) > 0) *(std::wstring*)out += std::wstring(text) + L"\n";
    return TRUE;
}

// Filled by the decode thread and read by the test after the wait for that thread. It lives on the
// test's stack, so the thread must not outlast it.
struct DecodeJob {
    const wchar_t* name;
    DecodedImage image;
    int useBefore, useAfter;
};

static DWORD WINAPI DecodeOnThread(LPVOID p) {
    DecodeJob* job = (DecodeJob*)p;
    // Read on the decoding thread, directly around the call, so that only the decode lies between
    // the two counts.
    job->useBefore = gdiplusUse.useCount;
    job->image = DecodeImage(job->name);
    job->useAfter = gdiplusUse.useCount;
    return 0;
}

// The box is modal and blocks the thread that shows it, so a second thread must dismiss it before
// the decode can return. The texts come back in the order the boxes appeared.
static BoxWatch DecodeWatchingBoxes(DecodeJob* job) {
    BoxWatch watch;
    HANDLE thread = CreateThread(nullptr, 0, DecodeOnThread, job, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    for (int waited = 0; waited < 15000; waited += 20) {
        // This wait is also the pause between looks for a box, 20 ms a round and about 15 seconds
        // in all.
        if (WaitForSingleObject(thread, 20) == WAIT_OBJECT_0) break;
        // #32770 is the window class Windows gives its standard dialogs, message boxes included.
        HWND box = FindWindowW(L"#32770", L"Process Runtime Error");
        if (!box) continue;
        std::wstring text;
        EnumChildWindows(box, CollectText, (LPARAM)&text);
        watch.texts.push_back(text);
        // Pressing OK is posted rather than sent, so this thread does not wait on the box. The
        // loop below then waits for the window to vanish, or the next round would find the same
        // box and count it twice.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        while (IsWindow(box) && waited < 15000) Sleep(10), waited += 10;
    }
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "the decode never returned";
    CloseHandle(thread);
    return watch;
}

TEST(MediaDecode, AMissingOrUndecodableImageShowsOneBoxAndGivesNoPixels) {
    // Missing, and found but not an image: each box takes Wine about two seconds.
    const wchar_t* names[] = {L"NoSuchImage", L"BrokenImg"};
    for (const wchar_t* name : names) {
        DecodeJob job = {name, {nullptr, 1, 1, 1}, -1, -1};
        BoxWatch watch = DecodeWatchingBoxes(&job);
        EXPECT_EQ(job.image.pixels, nullptr);
        // The failure paths must give back their use of GDI+ just as a successful decode does.
        EXPECT_EQ(job.useAfter, job.useBefore);
        EXPECT_EQ(gdiplusUse.started, 0);
        ASSERT_EQ(watch.texts.size(), 1u) << "boxes for " << std::string(name, name + wcslen(name));
        // Searched for within the text, because the collected string also holds whatever the other
        // child windows say.
        EXPECT_NE(watch.texts[0].find(MISSING_TEXT), std::wstring::npos);
    }
}

// The font as the program loads it: decoded by GDI+, markers read and removed.
TEST(MediaDecode, TheFontLoadsWithTheListedAdvancesAndMeasuresTheHelp) {
    BitmapFont font(L"TYPE_EN_RU");
    ASSERT_TRUE(font.glyphs && font.glyphs->pixels);
    EXPECT_EQ(font.cellWidth, 8);
    EXPECT_EQ(font.cellHeight, 10);
    for (int g = 0; g < 256; g++) EXPECT_EQ(font.advance[g], ListedAdvance(g)) << "byte " << g;
    // Loading must have painted over the markers, or they would show as magenta dots in drawn
    // text. The mask ignores alpha, so a marker made transparent counts as one left behind.
    for (int i = 0; i < 8 * 2560; i++) ASSERT_NE(font.glyphs->pixels[i] & 0xFFFFFF, 0xFF00FFu);
    font.SetText(0, 0, 1, "AB");
    // Two full cells would be 16 wide; 15 shows that the advances are used and not the cell width.
    EXPECT_EQ(font.blockWidth, 15);
    EXPECT_EQ(font.blockHeight, 10);
    font.SetText(0, 0, PLACE_CENTRED | BLEND_ADD, HELP_TEXT);
    EXPECT_EQ(font.blockWidth, 157);
    // The height is twenty cell heights of 10.
    EXPECT_EQ(font.blockHeight, 200);
    EXPECT_EQ(gdiplusUse.useCount, 0);
}
