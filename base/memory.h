// Memory services of the drawing and image code: aligned blocks that keep the
// address of their allocation just below them, and a buffer that grows in steps.
#pragma once

extern unsigned lastGrowCapacity;

void* AlignedAlloc16(unsigned size, int fill);
void AlignedFree(void* p);
void* GrowBuffer(void* p, unsigned neededBytes, unsigned granularity, unsigned currentBytes);
