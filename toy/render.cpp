// The toy's frame: the picture of the field as StepField left it (the multiply where it
// shows, the bands, the help), drawn only where it may have changed and not at
// all when it would stand as it was (render_memory.cpp tells which).
#include "toy/toy.h"
#include "canvas/canvas.h"
#include "toy/render_frame.h"
#include "toy/render_memory.h"

// A pixel's new value follows from the commands and its own old value. So a
// pixel that the last frame left as it was, and that no string changed since
// may reach, comes out of this frame as it went in: only the rows the last
// frame may have changed and those of the strings changed now are drawn, and
// the row clip keeps everything drawn to them.
int RenderToyFrame() {
    const int last = rest.known;
    int recorded, layoutSame;
    int same = SameCommands(&recorded, &layoutSame);
    if (same && rest.atRest) return 0;
    FrameRecord frame;
    BeginFrameRecord(&frame);
    // Rows are told apart when the last frame left its showing pixels and its
    // strings' rows here, and nothing but the strings has changed since.
    int tracking = last >= KNOW_SHOWING && layoutSame && (uint32_t)canvas.viewHeight <= rest.rowCapacity;
    int32_t top = 0, bottom = canvas.viewMaxY;
    if (tracking) {
        int32_t first, lastRow;
        RowsToDraw(&first, &lastRow);
        if (last == KNOW_ROWS) {
            top = first;
            bottom = lastRow;
            SetRowClip(top, bottom, rest.drawRows);
        }
    }
    if (top <= bottom) {
        DarkenShowing(frame);
        DrawMovedField(frame);
        if (toyState.helpVisible) DrawHelpPanel();
    }
    ClearRowClip();
    int showingSame;
    int showingKept = KeepShowing(frame, &showingSame);
    rest.atRest = same && last >= KNOW_SHOWING && showingKept && showingSame;
    if (!tracking && recorded) MarkStringRows(0);
    changedViewRows = tracking && showingKept ? rest.changedRows : nullptr;
    // The next frame may draw in part only after a frame that told its rows apart.
    rest.known = !recorded ? KNOW_NOTHING : !showingKept ? KNOW_COMMANDS : changedViewRows ? KNOW_ROWS : KNOW_SHOWING;
    return 1;
}
