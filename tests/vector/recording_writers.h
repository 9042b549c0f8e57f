// Test-only coverage writers that note every call (pixel or run, position,
// length, coverage) and then pass it on to the writers they replace. A span
// is noted as the pixel calls it stands for.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>
#include "canvas/canvas.h"
#include <string.h>
#include "canvas/coverage.h"
#include "vector/rasterizer.h"

struct WriterCall {
    int pixel;  // 1: the pixel writer, 0: the run writer
    int x, y, n;
    uint32_t coverage;
    bool operator==(const WriterCall& o) const {
        return pixel == o.pixel && x == o.x && y == o.y && n == o.n && coverage == o.coverage;
    }
};

inline std::vector<WriterCall> writerCalls;
inline CoveragePixelWriter passPixel = nullptr;
inline CoverageRunWriter passRun = nullptr;
inline CoverageSpanWriter passSpan = nullptr;

// Viewport position of a pixel address, found through the row table.
inline void LocatePixel(const Argb* p, int* x, int* y) {
    for (int r = 0; r < canvas.viewHeight; r++) {
        const Argb* row = (const Argb*)canvas.rowTable[r];
        if (p >= row && p < row + canvas.viewWidth) {
            *x = (int)(p - row);
            *y = r;
            return;
        }
    }
    ADD_FAILURE() << "writer called outside the viewport";
    *x = *y = -1;
}

inline void RecordPixel(Argb* p, Argb colour, uint32_t coverage) {
    WriterCall call = {1, 0, 0, 1, coverage};
    LocatePixel(p, &call.x, &call.y);
    writerCalls.push_back(call);
    passPixel(p, colour, coverage);
}

inline void RecordRun(Argb* p, Argb colour, int32_t count, uint32_t coverage) {
    WriterCall call = {0, 0, 0, count, coverage};
    LocatePixel(p, &call.x, &call.y);
    if (call.x + count > canvas.viewWidth) ADD_FAILURE() << "run reaches past the viewport";
    writerCalls.push_back(call);
    passRun(p, colour, count, coverage);
}

inline void RecordSpan(Argb* p, Argb colour, int32_t count, const uint8_t* coverage) {
    WriterCall call = {1, 0, 0, 1, 0};
    LocatePixel(p, &call.x, &call.y);
    if (count < 1 || call.x + count > canvas.viewWidth) ADD_FAILURE() << "span of " << count << " at " << call.x;
    for (int k = 0; k < count; k++, call.x++) {
        call.coverage = coverage[k];
        writerCalls.push_back(call);
    }
    passSpan(p, colour, count, coverage);
}

// Installs the recorders in front of the writers of `mode` (as PathFill selects
// them), so that a fill in that mode keeps them.
inline void RemoveRecorders();

inline void InstallRecorders(int mode) {
    RemoveRecorders();
    writerCalls.clear();
    SelectCoverageWriters(mode & 15);
    passPixel = coverageWriters.pixelWriter;
    passRun = coverageWriters.runWriter;
    passSpan = coverageWriters.spanWriter;
    coverageWriters.pixelWriter = RecordPixel;
    coverageWriters.runWriter = RecordRun;
    coverageWriters.spanWriter = RecordSpan;
}

inline void RemoveRecorders() {
    if (coverageWriters.pixelWriter == RecordPixel) coverageWriters.pixelWriter = passPixel;
    if (coverageWriters.runWriter == RecordRun) coverageWriters.runWriter = passRun;
    if (coverageWriters.spanWriter == RecordSpan) coverageWriters.spanWriter = passSpan;
}

// Coverage written per viewport pixel, -1 where nothing was written; a pixel
// written twice is a failure.
inline std::vector<int> CoverageMap() {
    std::vector<int> map((size_t)canvas.viewWidth * canvas.viewHeight, -1);
    for (const WriterCall& c : writerCalls)
        for (int k = 0; k < c.n; k++) {
            int& v = map[(size_t)c.y * canvas.viewWidth + c.x + k];
            if (v != -1) ADD_FAILURE() << "pixel (" << c.x + k << ", " << c.y << ") written twice";
            v = (int)c.coverage;
        }
    return map;
}

// Compares two coverage maps of the viewport, naming the first pixels that differ.
inline ::testing::AssertionResult SameCoverage(const std::vector<int>& got, const std::vector<int>& want) {
    int shown = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (size_t i = 0; i < got.size() && i < want.size(); i++)
        if (got[i] != want[i]) {
            if (shown == 0) result = ::testing::AssertionFailure();
            if (shown++ < 6)
                result << "(" << i % canvas.viewWidth << ", " << i / canvas.viewWidth << "): " << got[i]
                       << " instead of " << want[i] << "; ";
        }
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
    return result;
}

// Replaces the coverage curve by the identity while it lives, so that the
// writers see the geometric coverage.
struct IdentityGamma {
    CoverageGamma saved;
    IdentityGamma() {
        memcpy(saved, rasterizer.gamma, sizeof saved);
        for (int i = 0; i < 256; i++) rasterizer.gamma[i] = i;
    }
    ~IdentityGamma() { memcpy(rasterizer.gamma, saved, sizeof saved); }
};
