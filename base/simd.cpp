#include "base/simd.h"
#include <stdlib.h>
#include <string.h>

static int Found() {
#ifdef UNDAREL_WIDE_VECTORS
    const char* asked = getenv("UNDAREL_SIMD");
    if (asked && strcmp(asked, "sse2") == 0) return 0;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
    return 0;
#endif
}

// Found before main, so that threads only ever read it.
static const int found = Found();
static int wide = found;

int WideVectors() { return wide; }

void AllowWideVectors(int allow) { wide = allow ? found : 0; }
