// Shared set-up of the toy's tests: a heap canvas of a given size, the field
// allocated from it, and the toy's state back at its start values.
#pragma once
#include <gtest/gtest.h>
#include "shell/input.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/toy.h"

// The values the toy starts with, as its rules give them.
inline void ResetToyState() {
    FreeWaveField();
    waveField.columns = 0;
    waveField.rows = 0;
    waveField.topRowY = 0;
    waveField.showDots = 1;
    waveField.restLevel = 0.0f;
    waveField.maxBrushVelocity = 3.75f;
    waveField.springConstant = 0.025f;
    waveField.couplingConstant = 0.025f;
    waveField.reach = 11.0f;
    waveField.brushForce = 0.75f;
    waveField.damping = 0.97f;
    brushActive = 0;
    brushRadius = 17;
    colorScheme = 0;
    helpVisible = 0;
    exitRequested = 0;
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
