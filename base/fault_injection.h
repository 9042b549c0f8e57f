// A test hook on the allocation paths of the drawing and image code. Inert
// unless the environment, read once at the first counted allocation, asks:
//   UNDAREL_FAIL_ALLOC=N    refuse the N-th counted allocation (1-based)
//   UNDAREL_TRACE_ALLOC=1   report every counted allocation on stderr
// Each refusal is reported on stderr too, so a test sees which call it hit.
#pragma once

// Counts one allocation of `bytes`; non-zero when it is to fail.
int AllocationRefused(unsigned bytes);
