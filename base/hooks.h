// The application's optional hooks per window event; a null hook is skipped.
// A hook reads its message's parameters from lastWParam and lastLParam.
#pragma once
#include <stdint.h>

typedef void (*HookFunc)();

struct AppHooks {
    HookFunc onCreate = nullptr;
    HookFunc onDestroy = nullptr;
    HookFunc onKeyDown = nullptr;
    HookFunc onKeyUp = nullptr;
    HookFunc onCopy = nullptr;
    HookFunc onPaste = nullptr;
    HookFunc onMouseMove = nullptr;
    HookFunc onMouseWheel = nullptr;
    HookFunc onLeftButtonUp = nullptr;
    HookFunc onLeftButtonDown = nullptr;
    HookFunc onMiddleButtonUp = nullptr;
    HookFunc onMiddleButtonDown = nullptr;
    HookFunc onRightButtonUp = nullptr;
    HookFunc onRightButtonDown = nullptr;
    HookFunc onTouchDown = nullptr;  // a finger landed (touchState)
    HookFunc onPaint = nullptr;
    HookFunc beforeCreateWindow = nullptr;
    HookFunc beforeMessageLoop = nullptr;
};

extern AppHooks appHooks;
extern uintptr_t lastWParam;
extern intptr_t lastLParam;
extern int lastMouseX;
extern int lastMouseY;
