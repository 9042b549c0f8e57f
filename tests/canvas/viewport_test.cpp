// The viewport, its derived fields and row table, and the whole-area clears.
#include <gtest/gtest.h>
#include <stdint.h>
#include "canvas/canvas.h"
#include "canvas/rect_draw.h"
#include "base/settings.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"

// Unequal sides, so that swapping width and height would show.
const int W = 40, H = 24;

class Viewport : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetFakePlatform();
        MakeTestCanvas(W, H, 0x11223344u);
    }
    void TearDown() override { EXPECT_TRUE(GuardsIntact()); }
    // Compares with EXPECT, so one failure still reports the other edges.
    static void ExpectViewport(int left, int top, int right, int bottom) {
        const CanvasViewport& v = canvas.viewport;
        EXPECT_EQ(v.left, left);
        EXPECT_EQ(v.top, top);
        EXPECT_EQ(v.right, right);
        EXPECT_EQ(v.bottom, bottom);
    }
    // Every derived field and every row-table entry, computed from the viewport here.
    static void ExpectDerived() {
        const CanvasViewport& v = canvas.viewport;
        // The edges are inclusive: the maxima are one less than the width and height compared
        // below.
        int maxX = v.right - v.left, maxY = v.bottom - v.top;
        EXPECT_EQ(canvas.viewMaxX, maxX);
        EXPECT_EQ(canvas.viewMaxY, maxY);
        EXPECT_EQ(canvas.viewWidth, maxX + 1);
        EXPECT_EQ(canvas.viewHeight, maxY + 1);
        EXPECT_EQ(canvas.viewPixelCount, (maxX + 1) * (maxY + 1));
        // Compared exactly, which is sound because small integers plus one half, such as 39.5,
        // have exact float values.
        EXPECT_EQ(canvas.viewEdgeX, maxX + 0.5f);
        EXPECT_EQ(canvas.viewEdgeY, maxY + 0.5f);
        // Set only when the viewport's rows span the full canvas width; its height plays no part.
        EXPECT_EQ(canvas.viewFullRows, maxX + 1 == W ? 1 : 0);
        EXPECT_EQ(canvas.matchesScreen, 1);
        // Negative because rows are stored bottom up: one row down the screen is 160 bytes lower
        // in memory.
        EXPECT_EQ(canvas.rowStride, -4 * W);
        uint8_t* base = (uint8_t*)canvas.pixels;
        // For a viewport starting at (5, 2), row 0 is at ((23 - 2) * 40 + 5) * 4 = 3380 bytes. A
        // mismatch leaves only this helper, and the calling test goes on.
        for (int y = 0; y <= maxY; y++)
            ASSERT_EQ(canvas.rowTable[y], base + ((H - 1 - (v.top + y)) * W + v.left) * 4) << "row " << y;
        EXPECT_EQ(canvas.viewFirstPixel, canvas.rowTable[maxY]);
    }
};

TEST_F(Viewport, FirstCanvasHasTheWholeViewport) {
    ExpectViewport(0, 0, W - 1, H - 1);
    ExpectDerived();
    EXPECT_EQ(canvas.viewFullRows, 1);
    EXPECT_EQ(canvas.viewPixelCount, W * H);
    // Top screen row last in memory, bottom row first.
    EXPECT_EQ(canvas.rowTable[0], (uint8_t*)canvas.pixels + (H - 1) * W * 4);
    EXPECT_EQ(canvas.rowTable[H - 1], (uint8_t*)canvas.pixels);
    EXPECT_EQ(canvas.viewFirstPixel, (uint8_t*)canvas.pixels);
    for (int i = 0; i < W * H; i++) ASSERT_EQ(canvas.pixels[i], 0x11223344u);
}

TEST_F(Viewport, CornersAreOrderedAndClamped) {
    // Each axis is sorted first and clamped afterwards: in the fifth case x = 39, -7 becomes
    // -7..39 and then 0..39, and y = 123, 23 becomes 23..23. A left of -5 is merely clamped,
    // unlike -1.
    struct Case {
        int32_t left, top, right, bottom;
        int expectLeft, expectTop, expectRight, expectBottom;
    } cases[] = {
        {10, 20, 5, 2, 5, 2, 10, 20},
        {-5, -5, W + 10, 3, 0, 0, W - 1, 3},
        {-1, 5, 6, 7, 0, 0, W - 1, H - 1},  // left −1 alone selects the whole canvas
        {3, 4, 3, 4, 3, 4, 3, 4},
        {W - 1, H + 99, -7, H - 1, 0, H - 1, W - 1, H - 1},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, 0, W - 1, H - 1},
    };
    for (const Case& c : cases) {
        // The helpers report their own lines, so the trace adds the input corners that tell which
        // case failed.
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        SetViewport(c.left, c.top, c.right, c.bottom);
        ExpectViewport(c.expectLeft, c.expectTop, c.expectRight, c.expectBottom);
        ExpectDerived();
    }
}

TEST_F(Viewport, DrawingIsRelativeToTheViewport) {
    SetViewport(7, 5, 30, 20);
    FillRectangle({0, 0, 0, 0}, 0xFFABCDEFu, BLEND_COPY);
    EXPECT_EQ(CanvasPixel(7, 5), 0xFFABCDEFu);
    // The far corner is (23, 15) in the viewport, and 7 + 23 = 30, 5 + 15 = 20 on the canvas.
    FillRectangle({canvas.viewMaxX, canvas.viewMaxY, canvas.viewMaxX, canvas.viewMaxY}, 0xFF000001u, BLEND_COPY);
    EXPECT_EQ(CanvasPixel(30, 20), 0xFF000001u);
}

TEST_F(Viewport, ClearSetsEveryByteOfTheWholeCanvas) {
    // An odd multiplier is one-to-one modulo 2^32, so the pixels start out all different.
    for (int i = 0; i < W * H; i++) canvas.pixels[i] = (Argb)i * 2654435761u;
    canvas.backgroundColor = 0x00C0FFEEu;  // alpha byte 0 is stored too
    ClearViewport();
    for (int i = 0; i < W * H; i++) ASSERT_EQ(canvas.pixels[i], 0x00C0FFEEu);
}

TEST_F(Viewport, ClearOfANarrowerViewportTouchesNothingOutside) {
    // A general rectangle, one a single column short of full width, a single column, and a single
    // full-width row, the only one here with viewFullRows set.
    const CanvasViewport VIEWPORTS[] = {{1, 2, 30, 20}, {0, 0, W - 2, H - 1}, {5, 0, 5, H - 1}, {0, 7, W - 1, 7}};
    for (const CanvasViewport& v : VIEWPORTS) {
        // Left -1 selects the whole canvas, so this clear wipes the previous round's green.
        // Otherwise those pixels would count as changed outside the next viewport.
        SetViewport(-1, 0, 0, 0);
        canvas.backgroundColor = 0x11223344u;
        ClearViewport();
        SetViewport(v.left, v.top, v.right, v.bottom);
        canvas.backgroundColor = 0xFF00FF00u;
        ClearViewport();
        EXPECT_EQ(ChangedOutsideViewport(0x11223344u), 0);
        for (int y = 0; y <= canvas.viewMaxY; y++)
            for (int x = 0; x <= canvas.viewMaxX; x++) ASSERT_EQ(PixelAt(x, y), 0xFF00FF00u);
    }
}

TEST_F(Viewport, NothingIsClearedAfterTheBackBufferIsReleased) {
    ReleaseBackBuffer();
    ClearViewport();  // would write freed memory
    // Gives TearDown a canvas whose guards it can check.
    MakeTestCanvas(W, H, 0x11223344u);
}

// A viewport wholly off the canvas is empty: drawing and clearing do nothing.
TEST_F(Viewport, ViewportOffTheCanvasDrawsNothing) {
    // Starts at column 45 while the last one is 39, so no pixel is left; the null viewFirstPixel
    // below marks this state.
    SetViewport(W + 5, 0, W + 10, 3);
    EXPECT_EQ(canvas.viewFirstPixel, nullptr);
    Argb src[4] = {1, 2, 3, 4};
    FillRectangle({0, 0, 3, 3}, 0, BLEND_COPY);
    BlitPixels({0, 0, 3, 0}, src, BLEND_COPY, -1);
    // Differs from the colour the canvas was filled with, so a clear that wrote anything would be
    // seen.
    canvas.backgroundColor = 0;
    ClearViewport();
    // Reads the memory directly, because viewport coordinates reach no pixel here.
    for (int i = 0; i < W * H; i++) ASSERT_EQ(canvas.pixels[i], 0x11223344u);
}

// The second canvas replaces the first and keeps the stored viewport. The
// heap stand-in of the back buffer holds one block: were the first not
// released, the leak checker of the sanitizer build would fail the program.
TEST_F(Viewport, SecondCanvasReleasesTheFirstAndKeepsTheViewport) {
    SetViewport(2, 3, 20, 9);
    // Set before the call because the new canvas is expected to come up filled with the current
    // background.
    canvas.backgroundColor = 0xFF123456u;
    ASSERT_EQ(CreateCanvas(), 1);
    EXPECT_NE(canvas.memoryDC, nullptr);
    ExpectViewport(2, 3, 20, 9);
    // The edges are kept, but the row table must point into the new pixels; the helper computes
    // its addresses from canvas.pixels as it is now.
    ExpectDerived();
    for (int i = 0; i < W * H; i++) ASSERT_EQ(canvas.pixels[i], 0xFF123456u);
}

// Every size that reaches the canvas is cut to MAX_CANVAS_SIDE (the screen's
// own too), and what is derived from a larger hand-set canvas keeps its
// width: more than 2^31 pixels count exactly.
TEST_F(Viewport, SizesAreCappedAndCountedWide) {
    const Canvas kept = canvas;
    const int keptWidth = shellSettings.screenWidth, keptHeight = shellSettings.screenHeight;
    struct Case { int width, height, expectWidth, expectHeight; } cases[] = {
        {100000, 100000, 16384, 16384},
        {16383, 16385, 16384, 16384},  // the width still rounds up to 8
        {20000, 50, 16384, 50},
        {1366, 768, 1368, 768},
    };
    for (const Case& c : cases) {
        SetScreenSize(c.width, c.height);
        EXPECT_EQ(canvas.width, c.expectWidth) << c.width;
        EXPECT_EQ(canvas.height, c.expectHeight) << c.height;
        EXPECT_EQ(shellSettings.screenWidth, c.expectWidth);
    }
    fakePlatform.screenWidth = 40000;
    fakePlatform.screenHeight = 30000;
    SetScreenSize(USE_SCREEN_SIZE, 1024);
    EXPECT_EQ(canvas.width, 16384);
    EXPECT_EQ(canvas.height, 16384);
    canvas.pixels = nullptr;  // derived values only: no rows
    canvas.width = canvas.height = 50000;
    SetViewport(-1, -1, -1, -1);
    EXPECT_EQ(canvas.viewPixelCount, 2500000000ll);
    canvas = kept;
    shellSettings.screenWidth = keptWidth;
    shellSettings.screenHeight = keptHeight;
}
