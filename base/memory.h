// Memory services of the drawing and image code: aligned blocks that keep the
// address of their allocation just below them, and a buffer that grows in steps.
#pragma once

// The capacity GrowBuffer last gave the calling thread (0: it grew nothing).
extern __thread unsigned lastGrowCapacity;

// Set on a thread while what it allocates only serves speed (a cache, a helper
// thread's own buffers): a block that cannot be had is then not reported, the
// caller does without it and draws the same pixels, and the refusal is counted
// in optionalRefusals. What the picture needs is allocated with it clear: a
// refusal shows "Out of memory" and asks for the end.
extern __thread int allocationsOptional;
extern __thread unsigned optionalRefusals;

void* AlignedAlloc16(unsigned size, int fill);
void AlignedFree(void* p);
void* GrowBuffer(void* p, unsigned neededBytes, unsigned granularity, unsigned currentBytes);
