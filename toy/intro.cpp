// The intro screen: the logo centred, the information line at the bottom and
// the tinted address line below the logo as a matrix of one-pixel dots, drawn
// once into the canvas and presented when the canvas is created.
#include "toy/toy.h"
#include "canvas/canvas.h"
#include "media/image.h"
#include "media/sprite.h"
#include "base/platform.h"

static const int FLAGS_CENTRED = PLACE_CENTRED | BLEND_COPY;
static const int FLAGS_BOTTOM_CENTRE = PLACE_HCENTER | PLACE_BOTTOM | BLEND_COPY;
static const int FLAGS_TOP_CENTRE = 33;     // copy, centred horizontally, top at y
static const Argb URL_TINT = 0xFFAAAAAAu;

void PaintIntro() {
    // Without a back buffer there is nothing to draw into or present.
    if (!canvas.pixels) return;
    Argb keptBackground = canvas.backgroundColor;
    canvas.backgroundColor = 0;
    ClearViewport();
    int logoBottom = 0;  // stays 0 when the logo is missing
    {
        BaseSPR logo(L"LoadScr");
        if (logo.Place(0, 0, FLAGS_CENTRED)) {
            logo.Draw(-1);
            logoBottom = logo.rect.bottom;
        }
    }
    {
        BaseSPR info(L"InfoScr");
        info.Place(0, 12, FLAGS_BOTTOM_CENTRE);
        info.Draw(-1);
    }
    {
        LoadTint = URL_TINT;
        BaseSPR url(L"UrlScr");
        url.dotSize = 1;
        url.dotGap = 1;
        url.Place(0, logoBottom + 16, FLAGS_TOP_CENTRE);
        url.Draw(-1);
    }
    PresentFrame();
    canvas.backgroundColor = keptBackground;
}
