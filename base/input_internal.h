// The record's writers behind InputKey and InputPointerMove, for the tests of
// the record itself.
#pragma once
#include <stdint.h>

void RecordKeyDown(uintptr_t wParam);
void RecordKeyUp(uintptr_t wParam);
void RecordMouseMove(int x, int y);
