// Shared set-up of the toy's tests: a heap canvas of a given size, the field
// allocated from it, and the toy's state back at its start values.
#pragma once
#include <gtest/gtest.h>
#include <vector>
#include "base/input.h"
#include "base/input_internal.h"
#include "base/settings.h"
#include "base/timers.h"
#include "media/font.h"
#include "tests/support/fake_images.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/field_internal.h"
#include "toy/render_internal.h"
#include "toy/toy.h"

// The toy back at its start values (the field's arrays freed first).
inline void ResetToyState() {
    FreeWaveField();
    waveField = WaveField{};
    delete toyState.helpFont;
    toyState = ToyState{};
    ResetInput();
    touchState = TouchState{};
}

// The intro as the program shows it, its timer not armed, over stand-ins of
// its three images at their real sizes; TearDownIntro undoes it.
inline void SetUpIntro() {
    if (introTimerSlot < 0) introTimerSlot = AllocateTimerSlot();
    timerTable[introTimerSlot].state = 0;
    shellSettings.intro = PaintIntro;
    ClearFakeImages();
    RegisterFakeImage(L"LoadScr", std::vector<Argb>(655 * 214, 0xFF203040u), 655, 214);
    RegisterFakeImage(L"InfoScr", std::vector<Argb>(152 * 13, 0xFF808080u), 152, 13);
    RegisterFakeImage(L"UrlScr", std::vector<Argb>(108 * 13, 0xFFFFFFFFu), 108, 13);
}

inline void TearDownIntro() {
    shellSettings.intro = nullptr;
    ClearFakeImages();
}

class ToyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakePlatform();
        ResetToyState();
    }
    void TearDown() override { FreeWaveField(); }
    // A canvas of width x height filled with `fill`, and the field sized from it.
    void MakeField(int width, int height, Argb fill = 0xFF000000u) {
        MakeTestCanvas(width, height, fill);
        AllocateWaveField();
    }
};

// Index of mass (r, c).
inline int Cell(int r, int c) { return r * waveField.columns + c; }
