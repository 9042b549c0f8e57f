// A 1024 x 768 heap canvas, the fake decoder emptied, the tint reset.
#pragma once
#include <gtest/gtest.h>
#include <vector>
#include "canvas/canvas.h"
#include "media/image.h"
#include "tests/support/fake_images.h"
#include "tests/support/fake_platform.h"
#include "tests/support/reference_rules.h"
#include "tests/support/test_canvas.h"

// Gives each media test a fresh canvas, an emptied fake decoder and a neutral tint, and checks
// afterwards that the guards are intact and no fake image is still held.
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
        // Read before ReleaseBackBuffer gives up the canvas.
        EXPECT_TRUE(GuardsIntact());
        EXPECT_EQ(fakeImages.held, 0);
        ReleaseBackBuffer();
    }
};
