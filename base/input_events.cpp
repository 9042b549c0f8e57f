// Input events as every front end hands them over: the rules of what is
// recorded, the record's fields and the application's hooks, in one place.
#include "base/hooks.h"
#include "base/input.h"
#include "base/input_internal.h"

static uint8_t keysTaken[256];

void TakeKey(int key) { keysTaken[key & 0xFF] = 1; }

static void Call(HookFunc hook) {
    if (hook) hook();
}

int InputKey(int key, int down, int alt) {
    const int code = key & 0xFF;
    // Windows sends these as system keys, which the window procedure leaves
    // to the system (Alt+F4 closes the window, F10 and Alt the menu).
    if (!code || alt || code == KEY_ALT || code == KEY_F10) return 0;
    lastWParam = (uintptr_t)code;
    if (down) {
        RecordKeyDown((uintptr_t)code);
        Call(appHooks.onKeyDown);
    } else {
        RecordKeyUp((uintptr_t)code);
        Call(appHooks.onKeyUp);
    }
    return keysTaken[code];
}

void InputPointerMove(int x, int y) {
    lastMouseX = x & 0xFFFF;
    lastMouseY = y & 0xFFFF;
    RecordMouseMove(lastMouseX, lastMouseY);
    Call(appHooks.onMouseMove);
}

void InputPointerAt(int x, int y) {
    if ((x & 0xFFFF) != inputState.mouseX || (y & 0xFFFF) != inputState.mouseY) InputPointerMove(x, y);
}

void InputButton(PointerButton button, int down) {
    if (down)
        inputState.buttonDown = 1;
    else
        inputState.buttonUp = 1;
    switch (button) {
    case BUTTON_LEFT:
        inputState.leftButton = 1;
        Call(down ? appHooks.onLeftButtonDown : appHooks.onLeftButtonUp);
        break;
    case BUTTON_MIDDLE:
        inputState.middleButton = 1;
        Call(down ? appHooks.onMiddleButtonDown : appHooks.onMiddleButtonUp);
        break;
    case BUTTON_RIGHT:
        inputState.rightButton = 1;
        Call(down ? appHooks.onRightButtonDown : appHooks.onRightButtonUp);
        break;
    }
}

void InputWheel(int delta, int keyState) {
    // WM_MOUSEWHEEL's wParam: the delta in the high 16 bits, the key state in the low.
    inputState.wheel = (int32_t)((uint32_t)(uint16_t)delta << 16 | (uint16_t)keyState);
    Call(appHooks.onMouseWheel);
}

TouchState touchState;

static int TouchIndex(int64_t finger) {
    for (int i = 0; i < touchState.count; i++)
        if (touchState.touches[i].finger == finger) return i;
    return -1;
}

// The touches from `first` on move up one place, in their order.
static void RemoveTouch(int first) {
    for (int i = first; i + 1 < touchState.count; i++) touchState.touches[i] = touchState.touches[i + 1];
    touchState.count--;
}

void InputTouch(int64_t finger, TouchPhase phase, int x, int y) {
    int i = TouchIndex(finger);
    if (phase == TOUCH_DOWN && i < 0) {
        // A full record gives the first lifted finger's last brush to the newcomer.
        if (touchState.count == MAX_TOUCHES)
            for (int k = 0; k < touchState.count; k++)
                if (touchState.touches[k].lifted) {
                    RemoveTouch(k);
                    break;
                }
        if (touchState.count == MAX_TOUCHES) return;
        i = touchState.count++;
        touchState.touches[i].finger = finger;
    }
    if (i < 0) return;
    Touch& t = touchState.touches[i];
    t.x = x & 0xFFFF;
    t.y = y & 0xFFFF;
    if (phase == TOUCH_MOVE) return;
    t.lifted = phase == TOUCH_UP;
    if (phase == TOUCH_DOWN) Call(appHooks.onTouchDown);
}

void EndTouchFrame() {
    for (int i = touchState.count - 1; i >= 0; i--)
        if (touchState.touches[i].lifted) RemoveTouch(i);
}
