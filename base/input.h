// The keyboard and mouse record: written by the window procedure on the main
// thread, read and reset by the application once per frame. Every field is a
// whole 32-bit word shared without a lock.
#pragma once
#include <stdint.h>
#include "base/shared_word.h"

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
    SharedWord buttonDown = 0;
    SharedWord buttonUp = 0;
    SharedWord mouseMoved = 0;
    SharedWord leftButton = 0;
    SharedWord middleButton = 0;
    SharedWord rightButton = 0;
    SharedWord wheel = 0;
    SharedWord mouseX = 0, mouseY = 0;
    SharedWord mouseDX = 0, mouseDY = 0;
    MoveRecord moveHistory[256] = {};
    SharedWord moveHistoryIndex = 0;
    SharedWord lastKey = 0;
    SharedWord keyReleased[256] = {};
    SharedWord keyPressed[256] = {};
    SharedWord keyEvent = 0;
};

extern InputState inputState;

void RecordKeyDown(uintptr_t wParam);
void RecordKeyUp(uintptr_t wParam);
void RecordMouseMove(int x, int y);
void ResetInput();
