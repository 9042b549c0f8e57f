// The aligned block of any alignment behind AlignedAlloc16, for its tests.
#pragma once

void* AlignedAlloc(unsigned size, unsigned alignment, int fill);
