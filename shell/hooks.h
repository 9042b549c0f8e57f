// The application's optional hooks per window event; a null hook is skipped.
// A hook reads its message's parameters from lastWParam and lastLParam.
#pragma once
#include <stdint.h>

typedef void (*HookFunc)();

struct AppHooks {
    HookFunc onCreate;
    HookFunc onDestroy;
    HookFunc onKeyDown;
    HookFunc onKeyUp;
    HookFunc onCopy;
    HookFunc onPaste;
    HookFunc onMouseMove;
    HookFunc onMouseWheel;
    HookFunc onLeftButtonUp;
    HookFunc onLeftButtonDown;
    HookFunc onMiddleButtonUp;
    HookFunc onMiddleButtonDown;
    HookFunc onRightButtonUp;
    HookFunc onRightButtonDown;
    HookFunc onPaint;
    HookFunc beforeCreateWindow;
    HookFunc beforeMessageLoop;
};

extern AppHooks appHooks;
extern uintptr_t lastWParam;
extern intptr_t lastLParam;
extern int lastMouseX;
extern int lastMouseY;
