// The pacer's wait alone, which PaceFrame runs, for its tests.
#pragma once

// Waits out the rest of the period of the frame BeginFrame started, at fps
// frames a second, and measures its load; 0 when no frame was started.
int WaitFrameEnd(int fps);
