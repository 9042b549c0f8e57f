// The toy's registration in the page: as on Windows, without the preview
// painter (a page has no screen-saver preview box).
#include "canvas/canvas.h"
#include "shell/settings.h"
#include "toy/toy.h"
#include "web/web.h"

void RegisterWebToy() {
    shellSettings.title = L"QX : Undarel";
    canvas.backgroundColor = 0xFF000000u;
    shellSettings.process = nullptr;
    shellSettings.helpText = L"\nExit - key Esc  \n\nHelp - key F1  \n\n";
    shellSettings.helpCaption = L"    Tarnwell";
    shellSettings.previewPaint = nullptr;
    shellSettings.intro = PaintIntro;
}
