// The fault injection set up from a test instead of the environment.
#pragma once

// Refuses the n-th counted allocation from now on (0: none) and restarts the
// count; traces as the environment says.
void RefuseAllocation(unsigned n);
// The allocations counted since the last RefuseAllocation.
unsigned CountedAllocations();
