// The wave toy: its state, colour schemes, controls, rendering, and the
// intro, help panel and preview painter it registers with the shell.
#pragma once
#include <stdint.h>
#include "base/shared_word.h"
#include "canvas/color.h"

class BitmapFont;

const float HEIGHT_SCALE = 7.0f;  // pixels per unit of a mass's height
const int BAND_DEPTH = 210;       // rest line to the bottom edge of a band; bottom row of the top band

struct ColorScheme {
    Argb first;  // top of the gradient
    Argb last;   // bottom
};
extern const ColorScheme COLOR_SCHEMES[3];

// The toy's state; brushActive and brushPressed are written by the mouse hooks
// on the event thread.
struct ToyState {
    SharedWord brushActive = 0;
    SharedWord brushPressed = 0;  // with keepShortPresses: pressed since the last frame
    int32_t brushRadius = 17;
    int32_t colorScheme = 0;
    int32_t helpVisible = 0;
    int32_t exitRequested = 0;
    int32_t introShown = 0;  // a run got past its intro: the runs after it have none
    BitmapFont* helpFont = nullptr;
};

extern ToyState toyState;

extern const char HELP_TEXT[];

// ---- the run, one step at a time, for every front end
// What a front end may ask of the toy before its first step.
struct ToyOptions {
    int32_t autopilot = 0;       // a brush that wanders by itself until the first press
    uint32_t autopilotSeed = 0;  // its path: the same seed, the same frames
    const char* helpText = HELP_TEXT;  // the help panel's lines (a front end whose keys differ names its own)
    // A press and release of the left button that both fall between two
    // frames still brush for one frame (the Windows program loses them, as
    // its rules say; the page and the Linux program keep them).
    int32_t keepShortPresses = 0;
};
extern ToyOptions toyOptions;

// Does the run's next step: the intro drawn and presented, its timer polled,
// the play begun, one frame drawn and presented (PresentFrame paces it), or
// the end (after Esc, or an end asked for). Returns the milliseconds the front
// end may wait before the next step (stepping sooner does no harm), or
// TOY_RUN_ENDED once the run has ended, the back buffer released.
const int TOY_RUN_ENDED = -1;
int ToyStep();
// 1 when the next step is a frame.
int ToyPlaying();
// A new run at this screen size (USE_SCREEN_SIZE: the display's) at the next
// step; the run under way ends first. For a front end whose window changed
// size, and for its first run. The intro belongs to the start: once a run has
// got past it, a new run goes straight to the play, with the colour scheme,
// the dots, the brush's size and force and the help as they were.
void ToyRestart(int width, int height);
// Ends the run under way, if any (the front end stops: its window closed).
void ToyStop();
// The main routine for a thread that may block: the run's steps from the
// first, sleeping between them.
void ToyMain();
// One frame without its presentation: controls, brushes, field, then the
// picture (RenderToyFrame), which sets canvasUnchanged when it stands as it was.
void ToyFrame();
void ToyControls(int force);
// Names the keys that ToyControls reads to the shell (TakeKey).
void TakeToyKeys();
void BuildRowColors(Argb first, Argb last);
// Draws the frame's picture of the field as it stands (multiply where it
// shows, strings, help), or, when it is certain to equal the last one byte for
// byte, leaves the canvas as it is and returns 0.
int RenderToyFrame();
// Helper threads for RenderToyFrame: large frames are drawn in stripes by
// `threads` threads in all, up to MAX_FRAME_THREADS (0: one per processor up
// to AUTO_FRAME_THREADS, and none for a viewport below SPLIT_FRAME_PIXELS),
// the pictures byte for byte those of one thread. Started once, before the
// frames.
const int MAX_FRAME_THREADS = 8;
const int AUTO_FRAME_THREADS = 4;
const int32_t SPLIT_FRAME_PIXELS = 4000000;
// A large frame is cut into this many stripes per thread, each taken by
// whichever thread is free: the waves are busier in some rows than in others,
// and the system may hold a helper back.
const int32_t STRIPES_PER_THREAD = 3;
void StartFrameWorkers(int threads);
void StopFrameWorkers();
// The record by which RenderToyFrame knows a picture at rest, sized from the
// field; without it (not allocated, or no memory) every frame is drawn.
void AllocateRestRecord();
void FreeRestRecord();
void DrawHelpPanel();
void PaintIntro();
// The hooks: a press of a key or a button, and the left button's, from
// registration on; the brush's two once the toy plays.
void OnPress();
void OnLeftButtonDown();
void OnLeftButtonUp();

// The framework's start-up steps before the application registers (every
// front end, first thing).
void StartFramework();
// Registers the toy with the shell (title, size, routine, help, intro).
void RegisterToy();
