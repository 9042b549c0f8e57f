// The keyboard and mouse record: written by the window procedure on the main
// thread, read and reset by the application once per frame. Every field is a
// whole 32-bit word; there is no lock.
#pragma once
#include <stdint.h>

struct MoveRecord {
    int32_t x, y, dx, dy;
};

struct InputState {
    volatile int32_t buttonDown;
    volatile int32_t buttonUp;
    volatile int32_t mouseMoved;
    volatile int32_t leftButton;
    volatile int32_t middleButton;
    volatile int32_t rightButton;
    volatile int32_t wheel;
    volatile int32_t mouseX, mouseY;
    volatile int32_t mouseDX, mouseDY;
    MoveRecord moveHistory[256];
    volatile int32_t moveHistoryIndex;
    volatile int32_t lastKey;
    volatile int32_t keyReleased[256];
    volatile int32_t keyPressed[256];
    volatile int32_t keyEvent;
};

extern InputState inputState;

void RecordKeyDown(uintptr_t wParam);
void RecordKeyUp(uintptr_t wParam);
void RecordMouseMove(int x, int y);
void ResetInput();
