/*
 * Holds the registration's defaults and gives the window and the canvas the same size, so 641 by
 * 480 becomes 648 by 480 in both.
 */
#include "shell/settings.h"
#include "canvas/canvas.h"
#include "shell/platform.h"

ShellSettings shellSettings = {
    L"Zorvane",
    L"A framework program: Esc ends it.",
    L"Zorvane",
    240,
    180,
    nullptr,
    nullptr,
    nullptr,
};

void SetScreenSize(int width, int height) {
    if (width == USE_SCREEN_SIZE) PlatformScreenSize(&width, &height);
    if (width % 8 != 0) width += 8 - width % 8;
    shellSettings.screenWidth = canvas.width = width;
    shellSettings.screenHeight = canvas.height = height;
}
