// The keyboard and mouse record: written by the window procedure on the main
// thread, read and reset by the application once per frame. Every field is a
// whole 32-bit word; there is no lock.
#pragma once
#include <stdint.h>

// Keys are recorded by their Windows virtual-key codes, whatever the front end:
// digits and letters are their ASCII capitals, and these by name.
const int KEY_ENTER = 13;
const int KEY_ESCAPE = 27;
const int KEY_SPACE = 32;
const int KEY_F1 = 112;
const int KEY_QUOTE = 222;  // VK_OEM_7, the quote key of a US keyboard

struct MoveRecord {
    int32_t x = 0, y = 0, dx = 0, dy = 0;
};

struct InputState {
    volatile int32_t buttonDown = 0;
    volatile int32_t buttonUp = 0;
    volatile int32_t mouseMoved = 0;
    volatile int32_t leftButton = 0;
    volatile int32_t middleButton = 0;
    volatile int32_t rightButton = 0;
    volatile int32_t wheel = 0;
    volatile int32_t mouseX = 0, mouseY = 0;
    volatile int32_t mouseDX = 0, mouseDY = 0;
    MoveRecord moveHistory[256] = {};
    volatile int32_t moveHistoryIndex = 0;
    volatile int32_t lastKey = 0;
    volatile int32_t keyReleased[256] = {};
    volatile int32_t keyPressed[256] = {};
    volatile int32_t keyEvent = 0;
};

extern InputState inputState;

void RecordKeyDown(uintptr_t wParam);
void RecordKeyUp(uintptr_t wParam);
void RecordMouseMove(int x, int y);
void ResetInput();
