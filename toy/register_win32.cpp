// The toy's registration with the shell, and its one direct window call.
#include <windows.h>
#include <stdlib.h>
#include "canvas/canvas.h"
#include "shell/settings.h"
#include "shell/window.h"
#include "toy/field.h"
#include "toy/toy.h"

void RegisterToy() {
    shellSettings.title = L"QX : Undarel";
    canvas.backgroundColor = 0xFF000000u;
    SetScreenSize(USE_SCREEN_SIZE, 1024);  // the height is the screen's too
    shellSettings.process = ToyMain;
    shellSettings.helpText = L"\nExit - key Esc  \n\nHelp - key F1  \n\n";
    shellSettings.helpCaption = L"    Tarnwell";
    shellSettings.previewPaint = PaintPreview;
    shellSettings.intro = PaintIntro;
    // The field lives until the program ends, also when the process thread was
    // stopped early (it is stopped only where it holds no lock).
    atexit(FreeWaveField);
}

void RegisterApplication() { RegisterToy(); }

// The toy's window goes to the top of the z-order once the intro is up.
void RaiseMainWindow() { SetWindowPos(mainWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
