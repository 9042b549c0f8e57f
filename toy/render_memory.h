// The frame's memory of what it drew: the record by which a frame knows that
// it would draw the last picture again, and which rows it may have changed.
// For render.cpp, which drives a frame through these steps.
#pragma once
#include <stdint.h>
#include "canvas/canvas.h"
#include "toy/render_frame.h"

// How much of the last frame drawn the record holds, each level with all of
// the ones before it.
enum LastFrameKnown {
    KNOW_NOTHING,   // no frame yet, or one that did not fit the record
    KNOW_COMMANDS,  // its commands (keys, colours, layout) and its strings' rows
    KNOW_SHOWING,   // its showing pixels
    KNOW_ROWS,      // the rows it may have changed (changedRows)
};

struct RestRecord {
    uint32_t* keys;          // per mass: the bits of its dot y and radius
    Argb* colors;            // rowColors, rows + 1
    Argb* showing;           // the showing pixels after the last frame drawn
    uint8_t* stringChanged;  // per string: a key of it differs from the last frame's
    int32_t* hulls;          // per string: the first and last row it may draw in
    uint8_t* changedRows;    // per viewport row: it may differ from the last frame
    uint8_t* drawRows;       // per viewport row: this frame draws it (the second half of changedRows' block)
    uint32_t keyCapacity;    // masses
    uint32_t colorCapacity;
    uint32_t showingCapacity;
    uint32_t rowCapacity;    // viewport rows
    int32_t columns, rows, topRowY, showDots, helpVisible;
    const BitmapFont* font;
    const Argb* pixels;
    CanvasViewport viewport;
    int32_t width, height;
    int32_t known;   // LastFrameKnown
    int32_t atRest;  // the last frame drawn left the canvas as it was
};

extern RestRecord rest;

// The commands of this frame against the last frame's, which they replace:
// 1 when they are the same. *recorded: the record holds them now; *layoutSame:
// all but the strings' keys are as in the last frame.
int SameCommands(int* recorded, int* layoutSame);
// Keeps the showing pixels of the frame drawn, marking in changedRows the rows
// where one differs from the last frame's; 0 when they do not fit, else
// *same tells whether all were the same.
int KeepShowing(const FrameRecord& frame, int* same);
// With `tracking`, marks the rows of every string that changed, from this
// frame's rows and the last frame's; keeps this frame's rows either way.
void MarkStringRows(int tracking);
// drawRows: the rows the last frame may have changed (changedRows) and those
// of the strings changed now, which changedRows holds after it; the first and
// last of them in *first and *last (first > last: none).
void RowsToDraw(int32_t* first, int32_t* last);
