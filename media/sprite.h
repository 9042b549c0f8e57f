// BaseSPR: an image decoded once into Argb pixels, placed by anchor flags on
// the viewport, drawn as a blit or as a dot matrix.
#pragma once
#include <stdint.h>
#include "canvas/color.h"

// Placement flags: the blend mode in the low bits, then one anchor per axis
// (left and top when neither bit of the axis is set, or both).
enum PlaceFlags : int32_t {
    PLACE_MODE_MASK = 0x0F,
    PLACE_RIGHT = 0x10,
    PLACE_HCENTER = 0x20,
    PLACE_HORIZONTAL_MASK = PLACE_RIGHT | PLACE_HCENTER,
    PLACE_BOTTOM = 0x40,
    PLACE_VCENTER = 0x80,
    PLACE_VERTICAL_MASK = PLACE_BOTTOM | PLACE_VCENTER,
    PLACE_CENTRED = PLACE_HCENTER | PLACE_VCENTER,
};

struct SpriteRect {
    int32_t left, top, right, bottom;
};

SpriteRect PlaceRect(int x, int y, int w, int h, int flags, int dotSize, int dotGap);

class BaseSPR {
public:
    int width = 0;
    int height = 0;
    int mode = 1;
    int alphaVaries = 0;
    int dotSize = 0;
    int dotGap = 1;
    SpriteRect rect = {0, 0, 0, 0};
    Argb* pixels = nullptr;

    explicit BaseSPR(const wchar_t* name);
    ~BaseSPR();
    BaseSPR(const BaseSPR&) = delete;
    BaseSPR& operator=(const BaseSPR&) = delete;

    int Load(const wchar_t* name);
    int Place(int x, int y, int flags);
    void Draw(int modeOverride);
    void FreePixels();
};
