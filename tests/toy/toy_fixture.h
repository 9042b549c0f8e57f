// Shared set-up of the toy's tests: a heap canvas of a given size, the field
// allocated from it, and the toy's state back at its start values.
#pragma once
#include <gtest/gtest.h>
#include "base/input.h"
#include "base/input_internal.h"
#include "media/font.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/render_internal.h"
#include "toy/toy.h"

// The toy back at its start values (the field's arrays freed first).
inline void ResetToyState() {
    FreeWaveField();
    waveField = WaveField{};
    delete toyState.helpFont;
    toyState = ToyState{};
    ResetInput();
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
