// The keyboard and mouse record: written by the window procedure on the main
// thread, read and reset by the application once per frame. Every field is a
// whole 32-bit word shared without a lock.
#pragma once
#include <stdint.h>
#include "base/shared_word.h"

// Keys are recorded by their Windows virtual-key codes, whatever the front end:
// digits and letters are their ASCII capitals, and these by name.
const int KEY_ENTER = 13;
const int KEY_ALT = 18;  // VK_MENU
const int KEY_ESCAPE = 27;
const int KEY_SPACE = 32;
const int KEY_F1 = 112;
const int KEY_F10 = 121;
const int KEY_QUOTE = 222;  // VK_OEM_7, the quote key of a US keyboard

enum PointerButton { BUTTON_LEFT, BUTTON_MIDDLE, BUTTON_RIGHT };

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

// ---- input as every front end reports it, in the core's values
// Each records the event as the Windows window procedure does and then calls
// the application's hook (appHooks).
// A key went down (or auto-repeats) or came up: `key` is its code (the low
// byte counts), `alt` whether Alt is held. Keys that Windows keeps for itself
// (Alt, F10, anything with Alt) are neither recorded nor passed to a hook.
// Returns 1 for a key the application reads (see TakeKey), whose meaning on
// the platform, if any, the front end may then suppress.
int InputKey(int key, int down, int alt);
// The pointer is at (x, y), pixels of the window's client area; each is kept
// to its low 16 bits, as a window message carries it.
void InputPointerMove(int x, int y);
// The same, unless the pointer is there already: for a press where no move
// came before it (a finger landing).
void InputPointerAt(int x, int y);
void InputButton(PointerButton button, int down);
// A wheel turned by `delta` (120 a notch), with the mouse's key state.
void InputWheel(int delta, int keyState);

// ---- fingers on a touch screen (the page, the Linux program): each is a
// brush of its own. The record keeps them in the order they landed, the order
// their brushes push in. Written and read on one thread: only front ends that
// run the toy on their event thread report touches.
const int MAX_TOUCHES = 10;
enum TouchPhase { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP };
struct Touch {
    int64_t finger;  // the front end's id, unique among the fingers down
    int32_t x, y;    // as the pointer's: the client area's pixels, low 16 bits
    int32_t lifted;  // up since the last frame: it brushes once more, then leaves
};
struct TouchState {
    Touch touches[MAX_TOUCHES] = {};
    int32_t count = 0;
};
extern TouchState touchState;
// A finger landed, moved or lifted at (x, y). A landing finger takes the next
// place (one that lands again before its lift has been brushed keeps its
// place) and calls the touch hook; while ten are down and none of them has
// lifted, it is ignored until it lifts. Moves and lifts of fingers not in the
// record are ignored.
void InputTouch(int64_t finger, TouchPhase phase, int x, int y);
// The application's once a frame, when the fingers have brushed: those
// lifted since the last frame leave the record, the others keep their order.
void EndTouchFrame();

// The application names each key it reads, once, at its registration.
void TakeKey(int key);

// The application's once a frame, when it has acted on the record.
void ResetInput();
