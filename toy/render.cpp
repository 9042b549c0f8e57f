// The toy's frame: the picture of the field as StepField left it (the multiply where it
// shows, the bands, the help), drawn only where it may have changed and not at
// all when it would stand as it was (render_memory.cpp tells which).
#include "toy/toy.h"
#include "base/workers.h"
#include "canvas/canvas.h"
#include "toy/render_frame.h"
#include "toy/render_internal.h"
#include "toy/render_memory.h"
#include <new>
#include <stdlib.h>
#include "base/fault_injection.h"
#include "base/memory.h"
#include "canvas/coverage.h"
#include "canvas/disc.h"
#include "vector/path.h"
#include "vector/rasterizer.h"

// Frames of at least this many viewport pixels are drawn in stripes by
// several threads (see DrawStripe).
int32_t splitFramePixels = SPLIT_FRAME_PIXELS;

// What a thread draws its stripes with: a rasterizer record narrowed to the
// stripe's rows, coverage writers, a path builder and disc routines of its own,
// and a path builder that records its share of the strings.
struct StripeFiller {
    PolygonRasterizer raster;
    CoverageWriters writers;
    PathFiller path;
    PathFiller recorder;
    DiscRoutines discs;
};

static StripeFiller* stripeFillers[MAX_FRAME_THREADS];  // one per thread
static int32_t frameThreads = 1;  // threads a large frame is drawn by

// The strings as the threads build them once a frame for all the stripes,
// sized for the field when the threads start.
static SharedString* sharedStrings = nullptr;
static int32_t sharedCount = 0, sharedColumns = 0;

static void FreeSharedStrings() {
    for (int32_t r = 0; r < sharedCount; r++) {
        FreePathRecord(sharedStrings[r].band);
        free(sharedStrings[r].dots);
        free(sharedStrings[r].dotRunRows);
    }
    delete[] sharedStrings;
    sharedStrings = nullptr;
    sharedCount = sharedColumns = 0;
}

// Room for every string of the field: its outline (the wave, two points per
// span along the bottom, the side columns' two strips) and its dots. Without
// it, each stripe builds the strings it draws.
static void AllocateSharedStrings() {
    const WaveField& f = waveField;
    if (!f.heights || f.rows < 1 || f.columns < 2) return;
    const int32_t spans = (f.columns - 1 + SPAN_MASSES - 1) / SPAN_MASSES;
    const int32_t points = f.columns + 2 * spans + 16;
    const int32_t dotRuns = (f.columns + DOT_RUN - 1) / DOT_RUN;
    // Counted once for the lot (the fault injection's sweeps refuse it too).
    const uint64_t bytes = (uint64_t)f.rows * (sizeof(SharedString) + (uint64_t)f.columns * sizeof(SharedDot) +
                                               (uint64_t)dotRuns * 2 * sizeof(int32_t) + (uint64_t)points * 8);
    if (AllocationRefused(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)bytes, 1)) return;
    sharedStrings = new (std::nothrow) SharedString[f.rows];
    if (!sharedStrings) return;
    sharedCount = f.rows;
    for (int32_t r = 0; r < f.rows; r++) {
        SharedString& s = sharedStrings[r];
        s.dots = (SharedDot*)malloc((size_t)f.columns * sizeof(SharedDot));
        s.dotRunRows = (int32_t*)malloc((size_t)dotRuns * 2 * sizeof(int32_t));
        if (!AllocatePathRecord(s.band, points) || !s.dots || !s.dotRunRows) {
            FreeSharedStrings();
            return;
        }
    }
    sharedColumns = f.columns;
}

void StopFrameWorkers() {
    StopWorkers();
    for (StripeFiller*& s : stripeFillers) {
        if (!s) continue;
        FreePathBuffers(s->path);
        FreePathBuffers(s->recorder);
        delete s;
        s = nullptr;
    }
    FreeSharedStrings();
    frameThreads = 1;
}

void StartFrameWorkers(int threads) {
    StopFrameWorkers();
    if (threads <= 0) {
        // Frames too small to split need no helpers.
        if (canvas.viewPixelCount < splitFramePixels) return;
        threads = ProcessorCount() < AUTO_FRAME_THREADS ? ProcessorCount() : AUTO_FRAME_THREADS;
    }
    if (threads > MAX_FRAME_THREADS) threads = MAX_FRAME_THREADS;
    if (threads < 2) return;
    // Without room for a stripe's filler the frames stay on one thread.
    for (int i = 0; i < threads; i++) {
        stripeFillers[i] = AllocationRefused((unsigned)sizeof(StripeFiller), 1) ? nullptr
                                                                                : new (std::nothrow) StripeFiller;
        if (!stripeFillers[i]) {
            StopFrameWorkers();
            return;
        }
        stripeFillers[i]->path.raster = &stripeFillers[i]->raster;
        stripeFillers[i]->path.writers = &stripeFillers[i]->writers;
        stripeFillers[i]->recorder.raster = &stripeFillers[i]->raster;
        stripeFillers[i]->recorder.writers = &stripeFillers[i]->writers;
    }
    AllocateSharedStrings();
    frameThreads = 1 + StartWorkers(threads - 1);
}

// The rows a frame draws, split into stripes. Every primitive of the frame
// keeps to the row clip, and a pixel's value follows from the writes to it in
// order: a stripe is drawn by running all of the frame's primitives with the
// clip narrowed to its rows, so each pixel gets the same writes in the same
// order as from one thread. The stripes share only what the frame
// reads (the field, the frame record, the row marks); the path builder, the
// rasterizer record (walking only the stripe's rows), the writers and the row
// clip are each thread's own. Before the stripes, the threads build each
// string once (a share each) for all the stripes to fill from.
struct StripeWork {
    FrameRecord* frame;
    int32_t top, bottom;   // the rows drawn
    const uint8_t* rows;   // and of those only the marked ones, unless null
    int32_t stripes;
};

// The strings and their reach, built by the threads a share each.
static void ShareStringsPart(void* context, int part, int worker) {
    const StripeWork& w = *(const StripeWork*)context;
    const int64_t rows = waveField.rows;
    ShareStrings(w.frame, stripeFillers[worker]->recorder, (int)(rows * part / w.stripes),
                 (int)(rows * (part + 1) / w.stripes));
}

static void DrawStripe(void* context, int stripe, int worker) {
    const StripeWork& w = *(const StripeWork*)context;
    const int64_t n = (int64_t)w.bottom - w.top + 1;
    const int32_t first = w.top + (int32_t)(n * stripe / w.stripes);
    const int32_t last = w.top + (int32_t)(n * (stripe + 1) / w.stripes) - 1;
    if (first > last) return;
    StripeFiller& fill = *stripeFillers[worker];
    fill.raster.firstRow = first;
    fill.raster.lastRow = last;
    SetRowClip(first, last, w.rows);
    DarkenShowing(*w.frame);
    // The filler's buffers only serve speed: a band they cannot hold is
    // filled with the drawing thread's (see FillBand).
    allocationsOptional = 1;
    DrawMovedField(*w.frame, fill.path, &fill.discs);
    allocationsOptional = 0;
}

// The multiply, the bands and the help over rows top..bottom (with `rows`,
// only the marked ones), in stripes where the frame is large enough. The help
// comes last in every pixel, so the calling thread draws it after the stripes.
static void DrawPicture(FrameRecord& frame, int32_t top, int32_t bottom, const uint8_t* rows) {
    int stripes = 1;
    if (frameThreads > 1 && canvas.viewPixelCount >= splitFramePixels) stripes = frameThreads * STRIPES_PER_THREAD;
    if (stripes > bottom - top + 1) stripes = bottom - top + 1;
    if (stripes > 1) {
        // Each stripe draws only the strings that reach it.
        StripeWork work = {&frame, top, bottom, rows, stripes};
        if (waveField.rowColors && waveField.rows <= sharedCount && waveField.columns == sharedColumns) {
            frame.shared = sharedStrings;
            frame.sharedRows = waveField.rows;
        }
        RunParts(stripes, ShareStringsPart, &work);
        frame.reachRows = waveField.rows < PLAIN_CACHE ? waveField.rows : PLAIN_CACHE;
        RunParts(stripes, DrawStripe, &work);
        SetRowClip(top, bottom, rows);
    } else {
        FindPlainBands(&frame, 0, frame.plainRows);
        DarkenShowing(frame);
        DrawMovedField(frame, pathFiller, nullptr);
    }
    if (toyState.helpVisible) DrawHelpPanel();
}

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
    StartFrameRecord(&frame);  // the bands' plainness found as the picture is drawn
    // Rows are told apart when the last frame left its showing pixels and its
    // strings' rows here, and nothing but the strings has changed since.
    int tracking = last >= KNOW_SHOWING && layoutSame && (uint32_t)canvas.viewHeight <= rest.rowCapacity;
    int32_t top = 0, bottom = canvas.viewMaxY;
    const uint8_t* rows = nullptr;
    if (tracking) {
        int32_t first, lastRow;
        RowsToDraw(&first, &lastRow);
        if (last == KNOW_ROWS) {
            top = first;
            bottom = lastRow;
            rows = rest.drawRows;
            SetRowClip(top, bottom, rows);
        }
    }
    if (top <= bottom)
        DrawPicture(frame, top, bottom, rows);
    else
        FindPlainBands(&frame, 0, frame.plainRows);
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
