// What the browser front end's files share.
#pragma once

// The page's size in device pixels when the toy last asked for the screen's.
extern int pageWidth, pageHeight;

// The toy's window on the page, placed as on Windows: centred, so a screen
// width that is no multiple of 8 leaves a few columns of the window off its
// left and right edges.
int WindowLeft();
int WindowTop();

// ?fps (media/frame_rate.h): the box alone shown anew, once a second, for a
// frame the toy did not present.
void ShowFrameRate();
