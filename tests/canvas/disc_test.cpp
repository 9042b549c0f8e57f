// DrawDisc against hand-worked discs and against a test-only model of the disc
// geometry (which pixels are written, how, at which coverage) combined with a
// plain per-byte statement of the blend rules.
#include "canvas/disc.h"
#include "canvas/disc_internal.h"
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <vector>
#include "canvas/canvas.h"
#include "tests/support/reference_rules.h"
#include "tests/support/test_canvas.h"

namespace {


enum WriteKind { FULL, EDGE, EDGE_256 };  // EDGE_256: the alpha scale divides by 256

struct ModelCell {
    int count;
    WriteKind kind;
    uint32_t coverage;
};

// Which pixels of a width × height viewport a disc writes, and how.
struct DiscModel {
    int width, height;
    std::vector<ModelCell> cells;

    DiscModel(int w, int h) : width(w), height(h), cells((size_t)w * h, ModelCell{0, FULL, 0}) {}

    void Write(int64_t x, int64_t y, WriteKind kind, uint32_t coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        ModelCell& c = cells[(size_t)y * width + (size_t)x];
        c.count++;
        c.kind = kind;
        c.coverage = coverage;
    }
    // Columns from..to inclusive of row y, only the visible ones visited.
    void Run(int64_t y, int64_t from, int64_t to) {
        if (from < 0) from = 0;
        if (to > width - 1) to = width - 1;
        for (int64_t x = from; x <= to; x++) Write(x, y, FULL, 0);
    }
    const ModelCell& At(int x, int y) const { return cells[(size_t)y * width + x]; }
};

int32_t ModelCornerCoverage(float r2) {
    if ((double)r2 <= 0.575) return 0;
    float v = (float)(sqrt((double)(r2 - 0.25f)) - 0.5);
    return (int32_t)((double)v * 0.7853981633974483 * (double)v * 255);
}

struct OctantStep {
    int32_t i, o;
    uint32_t coverage;
};

// The steps of the octant walk, as the rules state them, one call each.
template <typename Visit>
void ModelWalk(float r, Visit visit) {
    float r2 = r * r;
    int32_t previous = (int32_t)(r + 0.5f);
    for (int32_t i = 1; i < previous; i++) {
        float t = sqrtf(r2 - (float)((int64_t)i * i)) + 0.5f;
        int32_t o = (int32_t)t;
        visit(OctantStep{i, o, (uint32_t)(int32_t)((t - (float)o) * 255)}, previous);
        previous = o;
    }
}

void ModelDisc(DiscModel& m, int64_t cx, int64_t cy, float r) {
    if ((double)r <= 0.501) {
        m.Write(cx, cy, EDGE_256, (uint32_t)(int32_t)(r * 510));
        return;
    }
    int32_t n = (int32_t)(r + 0.5f);
    uint32_t edge = (uint32_t)(int32_t)(((r + 0.5f) - (float)n) * 255);
    bool whole = cx - n >= 0 && cx + n < m.width && cy - n >= 0 && cy + n < m.height;
    if (!whole && (cx + n < 0 || cy + n < 0 || cx - n >= m.width || cy - n >= m.height)) return;
    WriteKind tips = whole ? EDGE : EDGE_256;
    m.Write(cx - n, cy, tips, edge);
    m.Write(cx + n, cy, tips, edge);
    m.Write(cx, cy - n, tips, edge);
    m.Write(cx, cy + n, tips, edge);
    m.Run(cy, cx - n + 1, cx + n - 1);
    if (r < 1.5f) {
        int32_t c = ModelCornerCoverage(r * r);
        if (c)
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) m.Write(cx + sx, cy + sy, EDGE, (uint32_t)c);
        return;
    }
    ModelWalk(r, [&](const OctantStep& s, int32_t previous) {
        for (int sy : {-1, 1}) {
            m.Write(cx - s.o, cy + sy * s.i, EDGE, s.coverage);
            m.Write(cx + s.o, cy + sy * s.i, EDGE, s.coverage);
            m.Run(cy + sy * s.i, cx - s.o + 1, cx + s.o - 1);
            if (s.o == s.i) continue;
            m.Write(cx - s.i, cy + sy * s.o, EDGE, s.coverage);
            m.Write(cx + s.i, cy + sy * s.o, EDGE, s.coverage);
            if (s.o != previous) m.Run(cy + sy * s.o, cx - s.i + 1, cx + s.i - 1);
        }
    });
}

Argb ExpectedPixel(int32_t mode, Argb d, Argb colour, const ModelCell& c) {
    if (c.count == 0) return d;
    if (c.kind == FULL) return ReferencePixel(CoverageRuleOf(mode), d, colour);
    return CoveragePixel(mode, c.kind == EDGE ? ALPHA_BY_255 : PIXEL_WRITER, d, colour, c.coverage);
}

// A background whose bytes vary from pixel to pixel, by world position.
Argb Background(int64_t x, int64_t y) {
    uint32_t h = (uint32_t)(x * 73856093 ^ y * 19349663);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ h >> 15;
}

const Argb OUTSIDE = 0x5A5A5A5Au;

class Disc : public ::testing::Test {
protected:
    // A canvas with a margin around the viewport, the viewport painted with the
    // background pattern shifted by (shiftX, shiftY).
    void MakeCanvas(int width, int height, int margin, int64_t shiftX = 0, int64_t shiftY = 0) {
        MakeTestCanvas(width + 2 * margin + (8 - (width + 2 * margin) % 8) % 8, height + 2 * margin, OUTSIDE);
        SetViewport(margin, margin, margin + width - 1, margin + height - 1);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) SetPixelAt(x, y, Background(x + shiftX, y + shiftY));
    }

    // Compares the viewport with the model's prediction; returns mismatches.
    int CompareWithModel(int64_t cx, int64_t cy, float r, int32_t mode, Argb colour) {
        DiscModel m(canvas.viewWidth, canvas.viewHeight);
        ModelDisc(m, cx, cy, r);
        int failures = 0;
        for (int y = 0; y < m.height; y++)
            for (int x = 0; x < m.width; x++) {
                const ModelCell& c = m.At(x, y);
                EXPECT_LE(c.count, 1) << "model writes twice at " << x << "," << y;
                Argb want = ExpectedPixel(mode, Background(x, y), colour, c);
                if (PixelAt(x, y) != want && failures++ < 4)
                    ADD_FAILURE() << "disc (" << cx << "," << cy << ") r " << r << " mode " << mode << " pixel ("
                                  << x << "," << y << ") count " << c.count << " coverage " << c.coverage
                                  << std::hex << " got " << PixelAt(x, y) << " want " << want;
            }
        return failures;
    }

    void ExpectUntouchedOutside() {
        EXPECT_EQ(ChangedOutsideViewport(OUTSIDE), 0);
        EXPECT_TRUE(GuardsIntact());
    }
};

TEST_F(Disc, CornerCoverage) {
    EXPECT_EQ(DiscCornerCoverage(1.0f), 26);
    EXPECT_EQ(DiscCornerCoverage(1.49999f * 1.49999f), 167);
    EXPECT_EQ(DiscCornerCoverage(0.75f * 0.75f), 0);
    EXPECT_EQ(DiscCornerCoverage(0.575f), 0);
    EXPECT_EQ(DiscCornerCoverage(0.76f * 0.76f), 1);
    EXPECT_EQ(DiscCornerCoverage(NAN), 0);
    EXPECT_EQ(DiscCornerCoverage(INFINITY), 0);
    EXPECT_EQ(DiscCornerCoverage(-INFINITY), 0);
}

// 5 × 5 around the centre, copy mode, opaque white over transparent black:
// F a full pixel, a number an edge pixel at that coverage, giving 255·c/256.
const int F = 1000;
struct SmallDisc {
    float r;
    int cover[5][5];
};
const SmallDisc SMALL_DISCS[] = {
    {0.5f, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    {0.501f, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    {0.6f, {{0, 0, 0, 0, 0}, {0, 0, 25, 0, 0}, {0, 25, F, 25, 0}, {0, 0, 25, 0, 0}, {0, 0, 0, 0, 0}}},
    {1.0f, {{0, 0, 0, 0, 0}, {0, 26, 127, 26, 0}, {0, 127, F, 127, 0}, {0, 26, 127, 26, 0}, {0, 0, 0, 0, 0}}},
    {1.5f, {{0, 0, 0, 0, 0}, {0, 157, F, 157, 0}, {0, F, F, F, 0}, {0, 157, F, 157, 0}, {0, 0, 0, 0, 0}}},
};

Argb CopyWhite(int cover) {
    if (cover == F) return 0xFFFFFFFFu;
    uint32_t b = 255u * (uint32_t)cover / 256;
    return b * 0x01010101u;
}

TEST_F(Disc, SmallRadiiHandWorked) {
    for (const SmallDisc& s : SMALL_DISCS) {
        MakeTestCanvas(16, 16, 0);
        DrawDisc(7, 8, s.r, 0xFFFFFFFFu, BLEND_COPY);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                int dx = x - 7, dy = y - 8;
                int cover = dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 ? s.cover[dy + 2][dx + 2] : 0;
                EXPECT_EQ(PixelAt(x, y), CopyWhite(cover)) << "r " << s.r << " at " << dx << "," << dy;
            }
        EXPECT_TRUE(GuardsIntact());
    }
}

// r = 10 row by row: for each |dy|, the full interior |dx| < full and the edge
// pixels at the listed |dx| with their coverages; everything else untouched.
TEST_F(Disc, RadiusTenRowStructure) {
    struct Row {
        int full;  // |dx| < full is a full pixel
        int edges[4][2];
    } const rows[11] = {
        {10, {{10, 127}}},
        {10, {{10, 114}}},
        {10, {{10, 75}}},
        {10, {{10, 10}}},
        {9, {{9, 169}}},
        {9, {{9, 40}}},
        {8, {{8, 127}}},
        {7, {{7, 163}}},
        {6, {{6, 127}}},                      // mirrored row of i = 6
        {4, {{4, 169}, {5, 40}}},             // mirrored row of i = 4 and 5
        {0, {{0, 127}, {1, 114}, {2, 75}, {3, 10}}},  // tip and mirrored edges of i = 1..3
    };
    MakeTestCanvas(32, 32, 0);
    DrawDisc(15, 16, 10.0f, 0xFFFFFFFFu, BLEND_COPY);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int dx = abs(x - 15), dy = abs(y - 16);
            int cover = 0;
            if (dy <= 10) {
                const Row& row = rows[dy];
                if (dx < row.full) cover = F;
                for (const auto& e : row.edges)
                    if (e[1] && e[0] == dx) cover = e[1];
                if (dy == 10 && dx == 0) cover = 127;
            }
            EXPECT_EQ(PixelAt(x, y), CopyWhite(cover)) << "at " << x - 15 << "," << y - 16;
        }
    // The same steps from the model: extents 10,10,10,9,9,8,7.
    std::vector<OctantStep> steps;
    ModelWalk(10.0f, [&](const OctantStep& s, int32_t) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), 7u);
    const int o[] = {10, 10, 10, 9, 9, 8, 7}, c[] = {114, 75, 10, 169, 40, 127, 163};
    for (int k = 0; k < 7; k++) {
        EXPECT_EQ(steps[k].o, o[k]);
        EXPECT_EQ((int)steps[k].coverage, c[k]);
    }
}

const float RADII[] = {0.0f, 0.3f, 0.5f, 0.501f, 0.502f, 0.6f, 0.75f, 0.76f, 1.0f, 1.2f,  1.49f,
                       1.5f, 1.7f, 2.0f,   2.5f,   3.3f,   4.0f, 6.0f,  7.77f, 10.0f, 15.5f, 24.0f};

const int32_t MODES[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 0,         11,       12,
                         15, 17, 18, 19, 21, 26, -1, 16, 1000, INT32_MIN, INT32_MAX};

// Wholly inside the viewport: every mode value, every radius, on a varied background.
TEST_F(Disc, WholeDiscsMatchTheModelInEveryMode) {
    for (int32_t mode : MODES)
        for (float r : RADII)
            for (Argb colour : {0xFFFFFFFFu, 0x80C04020u}) {
                MakeCanvas(56, 56, 8);
                DrawDisc(27, 28, r, colour, mode);
                ASSERT_EQ(CompareWithModel(27, 28, r, mode, colour), 0);
                ExpectUntouchedOutside();
            }
}

// Each pixel of the footprint is written exactly once: multiplying by white
// lowers a colour byte by one per write, whatever the coverage.
TEST_F(Disc, EveryPixelWrittenOnce) {
    for (float r : RADII)
        for (int cx : {-3, 0, 5, 20, 39, 42})
            for (int cy : {-2, 0, 17, 30, 33}) {
                MakeTestCanvas(40, 32, 0x80808080u);
                DrawDisc(cx, cy, r, 0xFFFFFFFFu, BLEND_MUL);
                DiscModel m(40, 32);
                ModelDisc(m, cx, cy, r);
                for (int y = 0; y < 32; y++)
                    for (int x = 0; x < 40; x++)
                        ASSERT_EQ(ByteOf(PixelAt(x, y), 0), 128u - (uint32_t)m.At(x, y).count)
                            << "r " << r << " centre " << cx << "," << cy << " at " << x << "," << y;
                ASSERT_TRUE(GuardsIntact());
            }
}

// Partly visible discs at every edge and corner: the visible part, nothing outside.
TEST_F(Disc, ClippedDiscsMatchTheModel) {
    const int W = 48, H = 40;
    for (float r : {0.5f, 0.6f, 1.0f, 1.3f, 1.5f, 2.0f, 3.5f, 7.0f, 12.2f, 30.0f, 60.0f})
        for (int32_t mode : {1, 2, 3, 5, 10}) {
            int n = (int)(r + 0.5f);
            for (int cx : {-n - 1, -n, -n + 1, -1, 0, 1, W / 2, W - 2, W - 1, W, W + n - 1, W + n, W + n + 1})
                for (int cy : {-n - 1, -n, -1, 0, 1, H / 2, H - 1, H, H + n - 1, H + n}) {
                    MakeCanvas(W, H, 8);
                    DrawDisc(cx, cy, r, 0xC08040FFu, mode);
                    ASSERT_EQ(CompareWithModel(cx, cy, r, mode, 0xC08040FFu), 0);
                    ExpectUntouchedOutside();
                }
        }
}

// Independent of the model: a disc cut by the viewport shows exactly what the
// same disc drawn whole in a larger canvas shows in that window. (Not for
// BLEND_ALPHA, whose clipped cross tips scale alpha by 256 rather than 255.)
TEST_F(Disc, ClippedDiscsMatchTheWholeDisc) {
    const int W = 40, H = 32, PAD = 70;
    for (float r : {0.6f, 1.0f, 1.5f, 2.5f, 9.0f, 21.3f, 60.0f})
        for (int32_t mode : {1, 3, 4, 5, 10})
            for (int cx : {-25, -3, 0, 2, 20, 37, 39, 44, 65})
                for (int cy : {-20, -1, 0, 16, 31, 33, 50}) {
                    MakeCanvas(W + 2 * PAD, H + 2 * PAD, 0, -PAD, -PAD);
                    DrawDisc(cx + PAD, cy + PAD, r, 0x70FF3090u, mode);
                    std::vector<Argb> whole;
                    for (int y = 0; y < H; y++)
                        for (int x = 0; x < W; x++) whole.push_back(PixelAt(x + PAD, y + PAD));
                    MakeCanvas(W, H, 8);
                    DrawDisc(cx, cy, r, 0x70FF3090u, mode);
                    for (int y = 0; y < H; y++)
                        for (int x = 0; x < W; x++)
                            ASSERT_EQ(PixelAt(x, y), whole[(size_t)y * W + x])
                                << "r " << r << " mode " << mode << " centre " << cx << "," << cy << " at " << x
                                << "," << y;
                    ExpectUntouchedOutside();
                }
}

TEST_F(Disc, DiscsWhollyOutsideWriteNothing) {
    const int W = 40, H = 32;
    for (float r : {0.5f, 1.0f, 2.0f, 10.0f, 100.0f}) {
        int n = r <= 0.501f ? 0 : (int)(r + 0.5f);
        for (int cx : {-n - 1, -n, W / 2, W + n - 1, W + n, -1000, INT32_MIN, INT32_MAX})
            for (int cy : {-n - 1, -n, H / 2, H + n - 1, H + n, INT32_MIN, INT32_MAX}) {
                bool reachesIn = (int64_t)cx + n >= 0 && (int64_t)cx - n < W && (int64_t)cy + n >= 0 &&
                                 (int64_t)cy - n < H;
                if (reachesIn) continue;
                MakeCanvas(W, H, 8);
                DrawDisc(cx, cy, r, 0xFFFFFFFFu, BLEND_ADD);
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) ASSERT_EQ(PixelAt(x, y), Background(x, y));
                ExpectUntouchedOutside();
            }
    }
}

// Radii that are no disc at all, or too large to mean one, draw nothing and
// touch nothing; extreme centres do not overflow.
TEST_F(Disc, DegenerateRadiiAndCentres) {
    const float weird[] = {NAN, -NAN, INFINITY, -INFINITY, -1.0f, -0.6f, -1e30f, 3e38f, 16777218.0f, 1e20f};
    for (float r : weird)
        for (int cx : {0, 20, INT32_MIN, INT32_MAX})
            for (int cy : {0, 16, INT32_MIN, INT32_MAX}) {
                MakeCanvas(40, 32, 8);
                DrawDisc(cx, cy, r, 0xFFFFFFFFu, BLEND_COPY);
                for (int y = 0; y < 32; y++)
                    for (int x = 0; x < 40; x++) ASSERT_EQ(PixelAt(x, y), Background(x, y)) << r;
                ExpectUntouchedOutside();
            }
    for (float r : {0.0f, -0.0f, 1e-45f, 0.501f, 1.0f, 2.0f, 1e6f, 16777216.0f})
        for (int cx : {INT32_MIN, INT32_MIN + 1, -16777216, 16777255, INT32_MAX - 1, INT32_MAX})
            for (int cy : {INT32_MIN, 10, INT32_MAX}) {
                MakeCanvas(40, 32, 8);
                DrawDisc(cx, cy, r, 0xFFFFFFFFu, BLEND_ADD);
                ASSERT_EQ(CompareWithModel(cx, cy, r, BLEND_ADD, 0xFFFFFFFFu), 0);
                ExpectUntouchedOutside();
            }
}

// Huge discs cost what their visible part costs and still draw exactly.
TEST_F(Disc, HugeDiscs) {
    const int W = 64, H = 48;
    for (float r : {1e6f, 2.5e6f}) {
        // Covering the whole viewport.
        MakeCanvas(W, H, 8);
        DrawDisc(W / 2, H / 2, r, 0xFF336699u, BLEND_COPY);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) ASSERT_EQ(PixelAt(x, y), 0xFF336699u);
        ExpectUntouchedOutside();
        int32_t n = (int32_t)(r + 0.5f);
        // The circle passing through the viewport near its top, bottom, left and
        // right edges, and near a 45° point.
        const int32_t diag = (int32_t)(r / sqrtf(2.0f));
        const int64_t centres[][2] = {{W / 2, 20 + (int64_t)n},  {W / 2, 20 - (int64_t)n},
                                      {20 + (int64_t)n, H / 2},  {20 - (int64_t)n, H / 2},
                                      {30 - (int64_t)diag, 25 - (int64_t)diag}, {-3, 20 + (int64_t)n}};
        for (const auto& c : centres) {
            MakeCanvas(W, H, 8);
            DrawDisc((int32_t)c[0], (int32_t)c[1], r, 0x40FFFFFFu, BLEND_ADD);
            ASSERT_EQ(CompareWithModel(c[0], c[1], r, BLEND_ADD, 0x40FFFFFFu), 0) << "r " << r;
            ExpectUntouchedOutside();
        }
    }
}

TEST_F(Disc, SelectionInstallsTheMode) {
    SelectDiscRoutines(BLEND_SCREEN);
    EXPECT_EQ(discRoutines.installedMode, BLEND_SCREEN);
    SelectDiscRoutines(-7);
    EXPECT_EQ(discRoutines.installedMode, -7);
    MakeCanvas(16, 16, 8);
    DrawDisc(8, 8, 3.0f, 0xFF00FF00u, -7);
    EXPECT_EQ(PixelAt(8, 8), 0xFF00FF00u);
}

// A set of the caller's (another thread's) draws what the drawing thread's
// set draws, in every mode, and leaves that set as it was.
TEST_F(Disc, ASetOfItsOwnDrawsTheSameDiscs) {
    DiscRoutines own;
    for (int32_t mode : {BLEND_ALPHA, BLEND_ADD, BLEND_MUL, BLEND_SCREEN, BLEND_MAX}) {
        for (float r : {0.4f, 1.2f, 3.7f, 9.5f}) {
            SelectDiscRoutines(BLEND_SUB);
            MakeCanvas(40, 40, 8);
            DrawDisc(own, 20, 20, r, 0x80C04020u, mode);
            DrawDisc(own, 2, 38, r, 0x80C04020u, mode);  // clipped
            EXPECT_EQ(own.installedMode, mode);
            EXPECT_EQ(discRoutines.installedMode, BLEND_SUB);
            std::vector<Argb> drawn;
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 40; x++) drawn.push_back(PixelAt(x, y));
            MakeCanvas(40, 40, 8);
            DrawDisc(20, 20, r, 0x80C04020u, mode);
            DrawDisc(2, 38, r, 0x80C04020u, mode);
            for (int y = 0, i = 0; y < 40; y++)
                for (int x = 0; x < 40; x++, i++) ASSERT_EQ(PixelAt(x, y), drawn[i]) << mode << " r " << r;
        }
    }
}

}  // namespace
