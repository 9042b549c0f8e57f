// The toy's registration with the shell: title, size, main routine, help
// text and intro. A front end adds what only it has (the preview painter).
#include <stdlib.h>
#include "base/hooks.h"
#include "base/settings.h"
#include "canvas/canvas.h"
#include "toy/field.h"
#include "toy/toy.h"

void RegisterToy() {
    shellSettings.title = L"QX : Undarel";
    canvas.backgroundColor = 0xFF000000u;
    SetScreenSize(USE_SCREEN_SIZE, 1024);  // the height is the screen's too
    shellSettings.process = ToyMain;
    shellSettings.helpText = L"\nExit - key Esc  \n\nHelp - key F1  \n\n";
    shellSettings.helpCaption = L"    Tarnwell";
    shellSettings.intro = PaintIntro;
    TakeToyKeys();
    appHooks.onKeyDown = OnPress;
    appHooks.onLeftButtonDown = OnPress;
    appHooks.onMiddleButtonDown = OnPress;
    appHooks.onRightButtonDown = OnPress;
    appHooks.onTouchDown = OnPress;
    // The field lives until the program ends, also when the process thread was
    // stopped early (it is stopped only where it holds no lock).
    atexit(FreeWaveField);
}
