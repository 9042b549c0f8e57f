// The moving scene of the frame benchmarks (bench_frame, bench_floor,
// frames): the pointer circles around the screen's centre with the button
// held, so the field keeps moving; a warm-up lets the waves build up first.
// And the bound such a frame cannot go below. A header, as every .cpp of
// bench/ is a program of its own.
#pragma once
#include <emmintrin.h>
#include <math.h>
#include "base/input.h"
#include "canvas/canvas.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/render_internal.h"
#include "toy/toy.h"

static const int WARM_UP_FRAMES = 120;

inline void MovePointer(int frame, int width, int height) {
    double a = frame * 0.05;
    inputState.mouseX = (int32_t)(width / 2 + cos(a) * width / 3);
    inputState.mouseY = (int32_t)(height / 2 + sin(a) * height / 3);
}

inline void SetUpToy(int width, int height) {
    ResetFakePlatform();
    FreeWaveField();
    waveField = WaveField{};  // dots on
    toyState = ToyState{};
    MakeTestCanvas(width, height, 0xFF000000u);
    AllocateWaveField();
    BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
    toyState.brushActive = 1;  // the brush held all the time
}

inline void WarmUp(int width, int height) {
    for (int frame = 0; frame < WARM_UP_FRAMES; frame++) {
        MovePointer(frame, width, height);
        ToyFrame();
    }
}

// How many pixels the toy's multiply darkens in the current scene, counted
// from the rule itself over a white canvas (which it leaves behind).
inline int64_t CountDarkenedPixels(int width, int height) {
    for (int i = 0; i < width * height; i++) canvas.pixels[i] = 0xFFFFFFFFu;
    DarkenWhatShows();
    int64_t darkened = 0;
    for (int i = 0; i < width * height; i++) darkened += canvas.pixels[i] != 0xFFFFFFFFu;
    return darkened;
}

// One frame's bound: the multiply's read-modify-write on `darkened` pixels,
// then every visible pixel stored once with streaming stores (past the
// caches, the cheapest way to write memory here).
inline void StoreFrameBound(int width, int height, int64_t darkened) {
    const __m128i grey = _mm_set1_epi16(0x78), zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0x00FF9B00);
    __m128i* p = (__m128i*)canvas.pixels;
    const int64_t all = (int64_t)width * height / 4, multiplied = darkened / 4;
    for (int64_t i = 0; i < multiplied; i++) {
        __m128i v = _mm_load_si128(p + i);
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), grey), 8);
        __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), grey), 8);
        _mm_store_si128(p + i, _mm_packus_epi16(lo, hi));
    }
    for (int64_t i = 0; i < all; i++) _mm_stream_si128(p + i, colour);
    _mm_sfence();
}
