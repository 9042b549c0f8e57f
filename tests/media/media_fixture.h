// A 1024 x 768 heap canvas, the fake decoder emptied, the tint reset.
#pragma once
#include <gtest/gtest.h>
#include <vector>
#include "canvas/canvas.h"
#include "media/image.h"
#include "tests/support/fake_images.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"

const wchar_t* const MISSING_IMAGE = L"BaseSPR : Load : JPG, GIF, PNG or BMP Resource Not Found";

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakePlatform();
        ClearFakeImages();
        LoadTint = 0xFFFFFFFF;
        MakeTestCanvas(1024, 768, 0);
    }
    void TearDown() override {
        EXPECT_TRUE(GuardsIntact());
        EXPECT_EQ(gdiplusUse.useCount, 0);
        ReleaseBackBuffer();
    }
};

// The per-byte rules the sprite draws with, stated on their own.
inline Argb PerByte(Argb d, Argb s, int (*rule)(int d, int s, int a)) {
    Argb out = 0;
    for (int k = 0; k < 32; k += 8) out |= (Argb)rule(d >> k & 255, s >> k & 255, s >> 24) << k;
    return out;
}
inline int AlphaRule(int d, int s, int a) { return (d * (256 - a) + s * a) / 256; }
inline int AddRule(int d, int s, int) { return d + s > 255 ? 255 : d + s; }
