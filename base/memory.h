// Memory services of the drawing and image code: aligned blocks that keep the
// address of their allocation just below them, and a buffer that grows in steps.
#pragma once

// The capacity GrowBuffer last gave the calling thread (0: it grew nothing).
extern __thread unsigned lastGrowCapacity;

void* AlignedAlloc16(unsigned size, int fill);
void AlignedFree(void* p);
void* GrowBuffer(void* p, unsigned neededBytes, unsigned granularity, unsigned currentBytes);
