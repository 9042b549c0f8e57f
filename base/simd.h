// Which vector width the kernels that have two run with: 128-bit SSE2 (every
// build: the Windows program, the page through WebAssembly SIMD) or, in the
// x86-64 Linux build on a processor with AVX2, 256-bit. Both give the same
// bits: the wide loops do the same operations in the same order, lane by
// lane. UNDAREL_SIMD=sse2 in the environment keeps the 128-bit loops.
#pragma once

#if defined(__x86_64__) && !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define UNDAREL_WIDE_VECTORS 1
#endif

// Whether the 256-bit loops run, found once (the processor and the
// environment); 0 where the build has none.
int WideVectors();
// For the tests, which run both: 0 forces the 128-bit loops, 1 allows the
// wide ones where the processor has them. Not while threads draw.
void AllowWideVectors(int allow);
