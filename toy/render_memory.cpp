// The frame's memory of what it drew.
//
// A picture at rest: a frame draws the same picture as the last one when both
// run the same drawing commands over the same canvas. The commands follow from
// the rows moved this frame (each mass's dot y and radius, from which its
// outline point follows too), the colours, dots, help and sizes; a pixel's new
// value follows from the commands and its own old value, and only for the
// pixels of ForEachShowingRect, since all others are stored exactly. So once a
// frame runs the commands of the frame before and leaves those pixels as that
// frame left them, the canvas is at its fixed point and every further frame
// with the same commands would draw it again byte for byte.
//
// The rows a frame changed: beside the showing pixels, every pixel is stored
// exactly by a later write, so it follows from the commands alone. For a plain
// band, its string's outline and dots reach only the rows between the
// outline's highest and lowest points and the dots' extent: above them the
// band draws nothing; below them, down to its cut, it is one run at full
// coverage between its sides (which are showing pixels); below its cut the
// next band stores its exact colour whatever the cut (see SpanCut). The top
// band's cut follows the first string within the same rows. So a pixel that is
// not showing can change only in the rows of a string whose keys changed, this
// frame's or the last frame's, or anything between them; the showing pixels
// are compared.
#include "toy/render_memory.h"
#include <string.h>
#include "base/memory.h"

RestRecord rest;

int SameCommands(int* recorded, int* layoutSame) {
    const WaveField& f = waveField;
    uint32_t masses = (uint32_t)((int64_t)f.rows * f.columns);
    *recorded = *layoutSame = 0;
    if (!rest.keys || masses > rest.keyCapacity || (uint32_t)f.rows + 1 > rest.colorCapacity || !f.rowColors)
        return 0;
    int layout = rest.known >= KNOW_COMMANDS && rest.columns == f.columns && rest.rows == f.rows &&
                 rest.topRowY == f.topRowY && rest.showDots == f.showDots &&
                 rest.helpVisible == toyState.helpVisible && rest.font == toyState.helpFont &&
                 rest.pixels == canvas.pixels && rest.width == canvas.width && rest.height == canvas.height &&
                 rest.viewport.left == canvas.viewport.left && rest.viewport.top == canvas.viewport.top &&
                 rest.viewport.right == canvas.viewport.right && rest.viewport.bottom == canvas.viewport.bottom;
    for (int i = 0; i <= f.rows; i++) {
        layout &= rest.colors[i] == f.rowColors[i];
        rest.colors[i] = f.rowColors[i];
    }
    int same = layout;
    uint32_t* key = rest.keys;
    // A step skipped left every mass, and so every key, as the last frame had it.
    if (f.stepSkipped && rest.known >= KNOW_COMMANDS && rest.columns == f.columns && rest.rows == f.rows &&
        rest.topRowY == f.topRowY) {
        memset(rest.stringChanged, 0, (size_t)f.rows);
    } else {
        for (int r = 0; r < f.rows; r++) {
            const float* h = StringHeights(r);
            float restY = (float)RestY(r);
            int sameString = 1;
            for (int c = 0; c < f.columns; c++, key += 2) {
                union { float f; uint32_t u; } y, radius;
                Dot dot = DotOf(h, c, restY);
                y.f = dot.y;
                radius.f = dot.radius;
                sameString &= key[0] == y.u && key[1] == radius.u;
                key[0] = y.u;
                key[1] = radius.u;
            }
            rest.stringChanged[r] = (uint8_t)!sameString;
            same &= sameString;
        }
    }
    rest.columns = f.columns;
    rest.rows = f.rows;
    rest.topRowY = f.topRowY;
    rest.showDots = f.showDots;
    rest.helpVisible = toyState.helpVisible;
    rest.font = toyState.helpFont;
    rest.pixels = canvas.pixels;
    rest.width = canvas.width;
    rest.height = canvas.height;
    rest.viewport = canvas.viewport;
    *recorded = 1;
    *layoutSame = layout;
    return same;
}

static void CountRect(void* context, ViewRect r) {
    *(uint32_t*)context += (uint32_t)(r.right - r.left + 1) * (uint32_t)(r.bottom - r.top + 1);
}

static uint32_t ShowingCount(const FrameRecord& frame) {
    uint32_t count = 0;
    ForEachShowingRect(frame, CountRect, &count);
    return count;
}

// Compares the showing pixels with those kept from the last frame and keeps
// the new ones.
struct KeepPass {
    Argb* cursor;
    int same;
};

static void KeepRect(void* context, ViewRect r) {
    KeepPass& pass = *(KeepPass*)context;
    Argb* kept = pass.cursor;
    for (int y = r.top; y <= r.bottom; y++) {
        const Argb* p = (const Argb*)canvas.rowTable[y] + r.left;
        uint32_t differ = 0;
        for (int x = 0; x <= r.right - r.left; x++, kept++) {
            differ |= *kept ^ p[x];
            *kept = p[x];
        }
        if (differ) {
            pass.same = 0;
            if ((uint32_t)y < rest.rowCapacity) rest.changedRows[y] = 1;
        }
    }
    pass.cursor = kept;
}

int KeepShowing(const FrameRecord& frame, int* same) {
    *same = 0;
    if (!rest.showing || ShowingCount(frame) > rest.showingCapacity) return 0;
    KeepPass pass = {rest.showing, 1};
    ForEachShowingRect(frame, KeepRect, &pass);
    *same = pass.same;
    return 1;
}

static const int32_t ALL_ROWS_FIRST = -2147483647 - 1, ALL_ROWS_LAST = 2147483647;

// The rows string r may change: those of its outline points and of its dots.
// A plain point's cells lie in its rounded row (the conversion to 24.8 scales
// the same y + 0.5 by 256, exactly), but for y + 0.5 just below zero, whose
// truncation gives row 0; its cut moves only within rows that the next band
// stores exactly (see SpanCut). A disc of radius r reaches trunc(r + 0.5) rows
// past its centre row. All rows when the band is not plain.
void StringRows(int r, int32_t* first, int32_t* last) {
    const WaveField& f = waveField;
    const float* h = StringHeights(r);
    float restY = (float)RestY(r);
    // Plain rows, dot centres within a million and reaches within 2^24 keep
    // every sum below in 32 bits.
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int c = 0; c < f.columns; c++) {
        float y = StringY(h, c, restY);
        if (!(y >= -PLAIN_LIMIT && y <= PLAIN_LIMIT)) {
            *first = ALL_ROWS_FIRST;
            *last = ALL_ROWS_LAST;
            return;
        }
        int32_t row = PointRow(y);
        if (row < top) top = row;
        if (row + 1 > bottom) bottom = row + 1;
        if (!f.showDots) continue;
        int32_t dotTop, dotBottom;
        DotRows(DotOf(h, c, restY), &dotTop, &dotBottom);
        if (dotTop < top) top = dotTop;
        if (dotBottom > bottom) bottom = dotBottom;
    }
    *first = top < -1 ? -1 : top;
    *last = bottom > canvas.viewHeight ? canvas.viewHeight : bottom;
}

static void MarkRows(int64_t first, int64_t last) {
    if (first < 0) first = 0;
    if (last > (int64_t)canvas.viewHeight - 1) last = (int64_t)canvas.viewHeight - 1;
    if (first <= last) memset(rest.changedRows + first, 1, (size_t)(last - first + 1));
}

void MarkStringRows(int tracking) {
    for (int r = 0; r < waveField.rows; r++) {
        if (tracking && !rest.stringChanged[r]) continue;
        int32_t* hull = rest.hulls + 2 * r;
        int32_t first, last;
        StringRows(r, &first, &last);
        if (tracking) MarkRows(first < hull[0] ? first : hull[0], last > hull[1] ? last : hull[1]);
        hull[0] = first;
        hull[1] = last;
    }
}

void RowsToDraw(int32_t* first, int32_t* last) {
    const int32_t n = canvas.viewHeight;
    memcpy(rest.drawRows, rest.changedRows, (size_t)n);
    memset(rest.changedRows, 0, (size_t)n);
    MarkStringRows(1);
    int32_t a = n, b = -1;
    for (int32_t y = 0; y < n; y++) {
        rest.drawRows[y] |= rest.changedRows[y];
        if (rest.drawRows[y]) {
            if (a == n) a = y;
            b = y;
        }
    }
    *first = a;
    *last = b;
}

void AllocateRestRecord() {
    FreeRestRecord();
    const WaveField& f = waveField;
    uint32_t masses = (uint32_t)((int64_t)f.rows * f.columns);
    FrameRecord frame;
    BeginFrameRecord(&frame);
    uint32_t showingCount = ShowingCount(frame);  // as many as the field at rest shows
    uint32_t viewRows = canvas.viewHeight > 0 ? (uint32_t)canvas.viewHeight : 0u;
    // Without room nothing is skipped; the toy runs as it would without this,
    // and says nothing of it.
    allocationsOptional = 1;
    rest.keys = (uint32_t*)AlignedAlloc16(masses * 8u + 16u, 0);
    rest.colors = (Argb*)AlignedAlloc16(((uint32_t)f.rows + 1u) * 4u, 0);
    rest.showing = (Argb*)AlignedAlloc16(showingCount * 4u + 16u, 0);
    rest.stringChanged = (uint8_t*)AlignedAlloc16((uint32_t)f.rows + 16u, 0);
    rest.hulls = (int32_t*)AlignedAlloc16((uint32_t)f.rows * 8u + 16u, 0);
    rest.changedRows = (uint8_t*)AlignedAlloc16(2u * viewRows + 16u, 0);
    rest.drawRows = rest.changedRows ? rest.changedRows + viewRows : nullptr;
    allocationsOptional = 0;
    if (!rest.keys || !rest.colors || !rest.showing || !rest.stringChanged || !rest.hulls || !rest.changedRows) {
        FreeRestRecord();
        return;
    }
    rest.keyCapacity = masses;
    rest.colorCapacity = (uint32_t)f.rows + 1u;
    rest.showingCapacity = showingCount;
    rest.rowCapacity = viewRows;
}

void FreeRestRecord() {
    AlignedFree(rest.keys);
    AlignedFree(rest.colors);
    AlignedFree(rest.showing);
    AlignedFree(rest.stringChanged);
    AlignedFree(rest.hulls);
    if (changedViewRows == rest.changedRows) changedViewRows = nullptr;
    AlignedFree(rest.changedRows);
    rest = RestRecord{};
}
