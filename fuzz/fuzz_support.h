// Shared pieces of the fuzz targets: a reader that turns the fuzzer's bytes
// into drawing arguments, and a canvas framed by guard memory whose pixels
// outside the viewport hold one value that no drawing may change.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "canvas/color.h"

// Past the end of the input every read gives 0, so any input is complete.
struct FuzzReader {
    const uint8_t* data;
    size_t size;
    size_t pos;

    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint16_t U16() { return (uint16_t)(Byte() | Byte() << 8); }
    uint32_t U32() { return (uint32_t)U16() | (uint32_t)U16() << 16; }
    // lo..hi inclusive.
    int32_t Int(int32_t lo, int32_t hi) {
        uint64_t span = (uint64_t)((int64_t)hi - lo) + 1;
        return (int32_t)(lo + (int64_t)(U32() % span));
    }
    // Any 32-bit pattern: NaNs, infinities, denormals and huge values included.
    float RawFloat();
    // A coordinate near a span of `extent` pixels with a fraction in 1/256ths,
    // or (one time in eight) anywhere within +-32767 pixels, or (when `wild`)
    // any float at all.
    float Coord(int32_t extent, bool wild);
    // An int32 near 0..extent, or any int32 one time in eight.
    int32_t Position(int32_t extent);
    // Any value, but mostly the meaningful ones 1..10 and their neighbours.
    int32_t Mode();
};

// The pixel value outside the viewport; a shade no drawing produces by chance.
const Argb OUTSIDE_VALUE = 0x5AC3A55Au;

// Picks a canvas size and a viewport from the input, creates the canvas (only
// when the size changes), sets every pixel outside the viewport to
// OUTSIDE_VALUE and fills the viewport with a pattern from the input.
void SetUpFuzzCanvas(FuzzReader& in);
// Aborts, naming `what`, if a guard byte or a pixel outside the viewport changed.
// Nothing but drawing writes the canvas, so one check after all of an input's
// calls finds any stray write among them.
void CheckFuzzCanvas(const char* what);
