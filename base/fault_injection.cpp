#include "base/fault_injection.h"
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
    trace = tracing && *tracing && *tracing != '0';
    active = failAt != 0 || trace;
    configured = 1;
}

int AllocationRefused(unsigned bytes) {
    if (!configured) ReadConfiguration();
    if (!active) return 0;
    // The process thread does the allocating; the atomic keeps the count
    // exact should the main thread ever allocate at the same moment.
    unsigned n = __atomic_add_fetch(&allocationCount, 1u, __ATOMIC_RELAXED);
    int refuse = n == failAt;
    if (trace || refuse) {
        fprintf(stderr, "undarel: allocation %u of %u bytes%s\n", n, bytes, refuse ? " refused" : "");
        fflush(stderr);
    }
    return refuse;
}
