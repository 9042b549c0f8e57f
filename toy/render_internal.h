// The drawing of a frame in parts, for the tests, fuzz targets and benchmarks
// that check them one by one; the toy itself draws through RenderToyFrame.
#pragma once

// Moves the field's rows and draws the strings (no multiply pass).
void DrawWaveField();
// The multiply pass of a frame, over the pixels whose darkened value can still
// show once the rows moved this frame are drawn.
void DarkenWhatShows();

// Frames of at least this many viewport pixels are split over the frame's
// threads; tests lower it to split small frames.
extern int32_t splitFramePixels;
