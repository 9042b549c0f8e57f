// Aligned blocks keep the address of their whole allocation in the pointer's
// size just below the address handed out: 4 bytes in the 32-bit Windows
// program, 8 in the 64-bit Linux program and its tests.
#include "base/memory.h"
#include "base/memory_internal.h"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <malloc.h>
#endif
#include "base/fault_injection.h"
#include "base/platform.h"

__thread unsigned lastGrowCapacity = 0;  // per thread: fills may run on several
__thread int allocationsOptional = 0;
__thread unsigned optionalRefusals = 0;

// A block that could not be had: reported, unless it only served speed.
static void Refused() {
    if (allocationsOptional)
        optionalRefusals++;
    else
        ReportRuntimeError(L"Out of memory");
}

void* AlignedAlloc(unsigned size, unsigned alignment, int fill) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    // Sizes near 4 GiB would wrap the sum below; treat them as out of memory.
    uint64_t total = (uint64_t)size + alignment + sizeof(void*);
    unsigned char* raw = total > 0xFFFFFFF0u || AllocationRefused(size, allocationsOptional)
                             ? nullptr
                             : (unsigned char*)malloc((size_t)total);
    if (!raw) {
        Refused();
        return nullptr;
    }
    uintptr_t aligned = ((uintptr_t)(raw + sizeof(void*)) / alignment + 1) * alignment;
    memcpy((void*)(aligned - sizeof(void*)), &raw, sizeof(void*));
    if (fill == 255)
        memset((void*)aligned, 0xFF, size);
    else if (fill != 0)
        memset((void*)aligned, 0, size);
    return (void*)aligned;
}

void* AlignedAlloc16(unsigned size, int fill) { return AlignedAlloc(size, 16, fill); }

void AlignedFree(void* p) {
    if (!p) return;
    void* raw;
    memcpy(&raw, (unsigned char*)p - sizeof(void*), sizeof(void*));
    if (raw) free(raw);
}

static size_t BlockSize(void* p) {
#ifdef _WIN32
    return _msize(p);
#else
    (void)p;
    return 0;  // callers on the test host always pass the current size
#endif
}

void* GrowBuffer(void* p, unsigned neededBytes, unsigned granularity, unsigned currentBytes) {
    lastGrowCapacity = 0;
    if (neededBytes == 0) return p;
    unsigned capacity = (neededBytes / granularity + 1) * granularity;
    if (p) {
        if (currentBytes == 0) currentBytes = (unsigned)BlockSize(p);
        if (neededBytes <= currentBytes) return p;
    }
    void* q = AllocationRefused(capacity, allocationsOptional) ? nullptr : malloc(capacity);
    if (!q) {
        // Like AlignedAlloc: on the process thread the close ends the thread
        // here; elsewhere the caller gets null and still owns p.
        Refused();
        return nullptr;
    }
    lastGrowCapacity = capacity;
    if (!p) return q;
    memcpy(q, p, currentBytes);
    free(p);
    return q;
}
