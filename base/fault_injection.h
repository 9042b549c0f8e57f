// A test hook on the allocation paths of every layer and front end (the
// drawing and image code, the back buffers, the X images). Inert unless the
// environment, read once at the first counted allocation, asks:
//   UNDAREL_FAIL_ALLOC=N    refuse the N-th counted allocation (1-based)
//   UNDAREL_TRACE_ALLOC=1   report every counted allocation on stderr
// Each refusal is reported on stderr too, so a test sees which call it hit;
// an allocation that only serves speed (the caller does without) is marked
// "optional" there.
#pragma once

// Counts one allocation of `bytes`; non-zero when it is to fail.
int AllocationRefused(unsigned bytes, int optional);
