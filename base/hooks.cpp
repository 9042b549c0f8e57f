// The application's hooks and the parameters of the message being handled.
#include "base/hooks.h"

AppHooks appHooks;
uintptr_t lastWParam = 0;
intptr_t lastLParam = 0;
int lastMouseX = 0;
int lastMouseY = 0;
