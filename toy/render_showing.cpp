// What shows under the frame's multiply pass, in one place. The pass darkens
// the whole picture by a grey before the bands are drawn; a pixel that a later
// write of the frame stores with an exact colour, whatever it held, needs no
// darkening, and most of the picture is such pixels.
#include "canvas/canvas.h"
#include "toy/render_frame.h"
#include "toy/render_internal.h"

static const Argb DARKEN_GREY = 0xFF787878u;

// The rule, given the rows moved and the state of the frame. A pixel may skip
// the multiply only if a later write in the frame stores an exact colour over
// it:
// - rows 0 to BAND_DEPTH: the top band (or, below its cut, the first bands);
// - rows 179 to 209 below the rest line of a plain band, inner columns 1 to the
//   column before the band's right end: that band's run at full coverage (or,
//   below its cut, the next band's; see SpanCut).
// Everything else shows: the side columns under half coverage, the rows a
// wave may cross, every band's half-covered bottom row, whatever lies right of
// the strings, the whole picture when the field has no colours, and the help
// panel's area where it lies over these (it blends, so it hides nothing).
void ForEachShowingRect(const FrameRecord& frame, ShowingVisitor visit, void* context) {
    const WaveField& f = waveField;
    const int maxX = canvas.viewMaxX, maxY = canvas.viewMaxY;
    if (!canvas.pixels || !canvas.viewFirstPixel) return;
    if (!f.rowColors) {
        visit(context, {0, 0, maxX, maxY});
        return;
    }
    int right = COLUMN_SPACING * (f.columns - 1);
    int innerLast = right - 1 < maxX ? right - 1 : maxX;
    int y = BAND_DEPTH + 1;  // the first row that the top band leaves
    if (innerLast >= 2) {
        for (int r = 0; r < f.rows && y <= maxY; r++) {
            int from = RestY(r) + 1 - (int)LOWEST_DISPLACEMENT, to = RestY(r) + BAND_DEPTH - 1;
            if (from < y || !BandIsPlain(frame, r)) continue;
            if (from > maxY) break;
            if (from > y) visit(context, {0, y, maxX, from - 1});
            if (to > maxY) to = maxY;
            visit(context, {0, from, 0, to});
            if (innerLast < maxX) visit(context, {innerLast + 1, from, maxX, to});
            y = to + 1;
        }
    }
    if (y <= maxY) visit(context, {0, y, maxX, maxY});
}

static void DarkenRect(void*, ViewRect rect) { FillRectangle(rect, DARKEN_GREY, BLEND_MUL); }

void DarkenShowing(const FrameRecord& frame) { ForEachShowingRect(frame, DarkenRect, nullptr); }

void DarkenWhatShows() {
    FrameRecord frame;
    BeginFrameRecord(&frame);
    DarkenShowing(frame);
}
