/*
 * Numbers allocations through one shared counter and picks the one to refuse, with settings read
 * lazily from the environment or replaced by RefuseAllocation.
 */
#include "base/fault_injection.h"
#include "base/fault_injection_internal.h"
#include <stdio.h>
#include <stdlib.h>

static int configured = 0;   // the environment has been read
static int active = 0;
static int trace = 0;
static unsigned failAt = 0;  // 0: refuse nothing
static unsigned allocationCount = 0;

static void ReadConfiguration() {
    const char* fail = getenv("UNDAREL_FAIL_ALLOC");
    const char* tracing = getenv("UNDAREL_TRACE_ALLOC");
    if (fail && *fail) failAt = (unsigned)strtoul(fail, nullptr, 10);
    // Only the first character is tested, so "01" also leaves tracing off.
    trace = tracing && *tracing && *tracing != '0';
    active = failAt != 0 || trace;
    configured = 1;
}

int AllocationRefused(unsigned bytes, int optional) {
    if (!configured) ReadConfiguration();
    if (!active) return 0;
    // Helper threads allocate their own buffers while the drawing thread
    // allocates: the atomic keeps the count exact.
    unsigned n = __atomic_add_fetch(&allocationCount, 1u, __ATOMIC_RELAXED);
    // The count includes this call: with failAt 3 the third call is refused and the fourth passes.
    int refuse = n == failAt;
    if (trace || refuse) {
        fprintf(stderr, "undarel: allocation %u of %u bytes%s%s\n", n, bytes, optional ? " optional" : "",
                refuse ? " refused" : "");
        fflush(stderr);
    }
    return refuse;
}

void RefuseAllocation(unsigned n) {
    // Read first, or the first AllocationRefused would read the environment later and could
    // overwrite failAt and active.
    if (!configured) ReadConfiguration();
    failAt = n;
    // Set even for n = 0, since AllocationRefused counts nothing while inactive.
    active = 1;
    __atomic_store_n(&allocationCount, 0u, __ATOMIC_RELAXED);
}

unsigned CountedAllocations() { return __atomic_load_n(&allocationCount, __ATOMIC_RELAXED); }
