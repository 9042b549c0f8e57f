// The keyboard and mouse record. Keys are flags by virtual-key code (the low
// byte of wParam); the mouse keeps its position, the last movement and a ring
// of the movements since the last reset.
#include "base/input.h"
#include "base/input_internal.h"

InputState inputState;

void RecordKeyDown(uintptr_t wParam) {
    unsigned vk = (unsigned)(wParam & 0xFF);
    if (vk == 0) return;
    // Auto-repeat of a key already recorded as down changes nothing.
    if (inputState.keyPressed[vk]) return;
    inputState.keyEvent = 1;
    inputState.lastKey = (int32_t)vk;
    inputState.keyPressed[vk] = 1;
}

void RecordKeyUp(uintptr_t wParam) {
    unsigned vk = (unsigned)(wParam & 0xFF);
    if (vk == 0) return;
    // Also for a key whose key-down went to another window.
    inputState.lastKey = (int32_t)vk;
    inputState.keyEvent = 1;
    inputState.keyReleased[vk] = 1;
    inputState.keyPressed[vk] = 0;
}

void RecordMouseMove(int x, int y) {
    inputState.mouseDX = x - inputState.mouseX;
    inputState.mouseDY = y - inputState.mouseY;
    inputState.mouseMoved = inputState.mouseDX != 0 || inputState.mouseDY != 0;
    inputState.mouseX = x;
    inputState.mouseY = y;
    int i = (inputState.moveHistoryIndex + 1) & 255;
    inputState.moveHistoryIndex = i;
    inputState.moveHistory[i] = {x, y, inputState.mouseDX, inputState.mouseDY};
}

void ResetInput() {
    inputState.buttonDown = 0;
    inputState.buttonUp = 0;
    inputState.mouseMoved = 0;
    inputState.leftButton = 0;
    inputState.middleButton = 0;
    inputState.rightButton = 0;
    inputState.wheel = 0;
    inputState.moveHistoryIndex = -1;
    for (int vk = 0; vk < 256; vk++) inputState.keyReleased[vk] = 0;
    inputState.keyEvent = 0;
    // Shift, Control, Alt and Pause keep their flag: for them it means "held".
    for (int vk = 0; vk < 256; vk++)
        if (vk < 16 || vk > 19) inputState.keyPressed[vk] = 0;
}
