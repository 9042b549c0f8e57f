// The one table of blend-mode routines. Only alpha, add, subtract, multiply
// and screen have coverage rules of their own (the averaging and maximum
// modes draw coverage as a weighted copy, and their discs as copies); the
// blits have no screen mode and copy instead.
#include "canvas/blend_routines.h"
#include "canvas/disc_internal.h"

static const BlendRoutines ROUTINES[11] = {
    // 0: every mode outside 1..10
    {FillKernelCopy, ColumnKernelCopy, BlitKernelCopy, PixelWriterCopy, RunWriterCopy, SpanWriterCopy, &DISC_COPY},
    // BLEND_COPY
    {FillKernelCopy, ColumnKernelCopy, BlitKernelCopy, PixelWriterCopy, RunWriterCopy, SpanWriterCopy, &DISC_COPY},
    // BLEND_ALPHA
    {FillKernelAlpha, ColumnKernelAlpha, BlitKernelAlpha, PixelWriterAlpha, RunWriterAlpha, SpanWriterAlpha,
     &DISC_ALPHA},
    // BLEND_ADD
    {FillKernelAdd, ColumnKernelAdd, BlitKernelAdd, PixelWriterAdd, RunWriterAdd, SpanWriterAdd, &DISC_ADD},
    // BLEND_SUB
    {FillKernelSub, ColumnKernelSub, BlitKernelSub, PixelWriterSub, RunWriterSub, SpanWriterSub, &DISC_SUB},
    // BLEND_MUL
    {FillKernelMul, ColumnKernelMul, BlitKernelMul, PixelWriterMul, RunWriterMul, SpanWriterMul, &DISC_MUL},
    // BLEND_AVG
    {FillKernelAvg, ColumnKernelAvg, BlitKernelAvg, PixelWriterCopy, RunWriterCopy, SpanWriterCopy, &DISC_COPY},
    // BLEND_AVG_SRC
    {FillKernelAvgSrc, ColumnKernelAvgSrc, BlitKernelAvgSrc, PixelWriterCopy, RunWriterCopy, SpanWriterCopy,
     &DISC_COPY},
    // BLEND_AVG_DST
    {FillKernelAvgDst, ColumnKernelAvgDst, BlitKernelAvgDst, PixelWriterCopy, RunWriterCopy, SpanWriterCopy,
     &DISC_COPY},
    // BLEND_MAX
    {FillKernelMax, ColumnKernelMax, BlitKernelMax, PixelWriterCopy, RunWriterCopy, SpanWriterCopy, &DISC_COPY},
    // BLEND_SCREEN
    {FillKernelScreen, ColumnKernelScreen, BlitKernelCopy, PixelWriterScreen, RunWriterScreen, SpanWriterScreen,
     &DISC_SCREEN},
};

const BlendRoutines& BlendRoutinesFor(int32_t mode) {
    return ROUTINES[mode >= BLEND_COPY && mode <= BLEND_SCREEN ? mode : 0];
}
