// The keyboard pass of a frame. Every control acts when its key comes up.
#include "toy/toy.h"
#include "base/input.h"
#include "toy/field.h"

// Of several keys released since the last reset, the last in each table wins.
static const struct { int key; int radius; } BRUSH_SIZES[] = {{'1', 7}, {'2', 11}, {'3', 17}, {'4', 25}};
static const struct { int key; float force; } BRUSH_FORCES[] = {
    {'7', 0.25f}, {'8', 0.75f}, {'9', 1.25f}, {'0', 2.0f}};

void TakeToyKeys() {
    static const int NAMED_KEYS[] = {KEY_ENTER, KEY_QUOTE, KEY_SPACE, KEY_F1, KEY_ESCAPE};
    for (int key : NAMED_KEYS) TakeKey(key);
    for (const auto& size : BRUSH_SIZES) TakeKey(size.key);
    for (const auto& f : BRUSH_FORCES) TakeKey(f.key);
}

void ToyControls(int force) {
    const SharedWord* released = inputState.keyReleased;
    if (!force && !inputState.keyEvent) return;
    if (released[KEY_ENTER]) toyState.colorScheme = (toyState.colorScheme + 1) % 3;
    if (released[KEY_QUOTE]) toyState.colorScheme = (toyState.colorScheme + 2) % 3;
    if (released[KEY_SPACE]) waveField.showDots = 1 - waveField.showDots;
    BuildRowColors(COLOR_SCHEMES[toyState.colorScheme].first, COLOR_SCHEMES[toyState.colorScheme].last);
    for (const auto& size : BRUSH_SIZES)
        if (released[size.key]) toyState.brushRadius = size.radius;
    for (const auto& f : BRUSH_FORCES)
        if (released[f.key]) waveField.brushForce = f.force;
    if (released[KEY_F1]) toyState.helpVisible = !toyState.helpVisible;
    toyState.exitRequested = released[KEY_ESCAPE] ? 1 : 0;
    ResetInput();
}
