// The framework's start-up, the same for every front end: the steps before the
// application registers, in order.
#include <stdlib.h>
#include "base/input.h"
#include "base/platform.h"
#include "base/timers.h"
#include "canvas/canvas.h"
#include "canvas/coverage.h"
#include "toy/toy.h"
#include "vector/path.h"

void StartFramework() {
    introTimerSlot = AllocateTimerSlot();  // the first slot handed out: 255
    ResetViewport();
    ResetCoverageWriters();
    atexit(FreePathBuffers);  // the drawing arrays live until the program ends
    ResetInput();
    PlatformBeginTimerPeriod();  // pacing relies on 1 ms sleeps; never restored
}
