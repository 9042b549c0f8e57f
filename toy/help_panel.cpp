// The panel with the control keys, drawn over the waves while help is on.
#include "toy/toy.h"
#include "canvas/canvas.h"
#include "media/font.h"
#include "vector/shapes.h"

// 20 lines; the dotted rules are 79 full stops, the widest lines of the block.
const char HELP_TEXT[] =
    "Conrol Keys:\n\n\nQutes, Enter - change Color\n\nSpace - set On/Off Dots\n"
    "...............................................................................\n\n"
    "1, 2, 3, 4 - set Brush Size\n\n7, 8, 9, 0 - set Brush Force\n"
    "...............................................................................\n\n"
    "F1 - hide/show Help\n\nEsc - Exit\n"
    "...............................................................................\n\n\n"
    "And... - Mouse Click & Motion";

static const int PANEL_WIDTH = 208;
static const int PANEL_HEIGHT = 250;
static const float PANEL_RADIUS = 20.0f;
static const Argb PANEL_COLOR = 0xFF323232u;  // multiplies the waves down to about a fifth
static const int TEXT_FLAGS = PLACE_CENTRED | BLEND_ADD;  // lines left-aligned

void DrawHelpPanel() {
    int left = (canvas.viewWidth - PANEL_WIDTH) / 2;
    int top = (canvas.viewHeight - PANEL_HEIGHT) / 2;
    int right = canvas.viewMaxX - left;
    int bottom = canvas.viewMaxY - top;
    FillRoundedRect((float)left, (float)top, (float)right, (float)bottom, PANEL_RADIUS, PANEL_COLOR, BLEND_MUL);
    // Without its font (the allocation failed) the panel shows no text.
    if (!toyState.helpFont) return;
    toyState.helpFont->SetText(0, 0, TEXT_FLAGS, toyOptions.helpText);
    toyState.helpFont->RenderText();
}
