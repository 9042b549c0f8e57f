// The coverage writers and run kernels against a plain per-byte statement of
// the coverage rules, swept over every coverage, every destination and colour
// byte, run lengths and start alignments.
#include "canvas/coverage.h"
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "tests/support/reference_rules.h"

namespace {

// 256 destination pixels: every channel takes every byte value once.
std::vector<Argb> AllDestinations() {
    // Each multiplier (1, 1, 3, 5) is odd, hence invertible modulo 256, so a channel visits its
    // 256 values without a repeat; an even one would skip half of them. The differing offsets keep
    // the channels apart: k = 1 gives 0x0C834101.
    std::vector<Argb> v(256);
    for (uint32_t k = 0; k < 256; k++)
        v[k] = (k & 255) | ((k + 64) & 255) << 8 | ((k * 3 + 128) & 255) << 16 | ((k * 5 + 7) & 255) << 24;
    return v;
}

// Colour number s (0..255): again every channel, alpha included, takes every value.
Argb SweepColour(uint32_t s) {
    // The factors 1, 7, -1 and 11 are odd for the same reason as in AllDestinations. s must stay
    // below 256 for this, since the lowest term is not masked. s = 0 gives 0x6FFF0300.
    return s | ((s * 7 + 3) & 255) << 8 | ((255 - s) & 255) << 16 | ((s * 11 + 111) & 255) << 24;
}

// Modes with a rule of their own. The mapping in the span test and the list in
// OtherModesGiveTheCopyRule split the modes the same way, so a new rule has to be entered in all
// three places.
const int OWN_RULES[] = {1, 2, 3, 4, 5, 10};

class CoverageWriters_ : public ::testing::Test {
protected:
    // The selected writers live in the global coverageWriters, so a test that ends on another mode
    // would hand it on to whatever runs next.
    void TearDown() override { ResetCoverageWriters(); }
};

// Every (destination byte, colour byte, coverage) triple in every channel.
TEST_F(CoverageWriters_, PixelWritersFollowTheRuleAtEveryCoverage) {
    // Sweeping 256 destinations against 256 colours pairs each destination byte with each colour
    // byte in every channel, and the outer loop repeats that for each coverage: 256 cubed, about
    // 16.8 million writes per mode.
    const std::vector<Argb> dst = AllDestinations();
    for (int mode : OWN_RULES) {
        SelectCoverageWriters(mode);
        CoveragePixelWriter write = coverageWriters.pixelWriter;
        int failures = 0;
        for (uint32_t c = 0; c < 256; c++)
            for (uint32_t s = 0; s < 256; s++) {
                Argb colour = SweepColour(s);
                for (Argb d : dst) {
                    Argb p = d;
                    write(&p, colour, c);
                    // The && counts mismatches only, and the post-increment lets just the first
                    // five of a mode print details. The check after the loops still reports the
                    // full number.
                    if (p != CoveragePixel(mode, PIXEL_WRITER, d, colour, c) && failures++ < 5)
                        ADD_FAILURE() << "mode " << mode << " c " << c << std::hex << " d " << d << " colour "
                                      << colour << " got " << p << " want " << CoveragePixel(mode, PIXEL_WRITER, d, colour, c);
                }
            }
        EXPECT_EQ(failures, 0) << "mode " << mode;
    }
}

TEST_F(CoverageWriters_, RunWritersFollowTheRuleAtEveryCoverage) {
    const std::vector<Argb> dst = AllDestinations();
    // The run starts on a 16-byte boundary and has one fixed length here; other starts and lengths
    // are left to RunLayout.
    alignas(16) Argb row[256];
    for (int mode : OWN_RULES) {
        SelectCoverageWriters(mode);
        int failures = 0;
        for (uint32_t c = 0; c < 256; c++)
            for (uint32_t s = 0; s < 256; s++) {
                Argb colour = SweepColour(s);
                // The run writer overwrites the row, so each colour and coverage must start again
                // from the same destinations, or the expected values computed from dst would not
                // apply.
                memcpy(row, dst.data(), sizeof row);
                coverageWriters.runWriter(row, colour, 256, c);
                for (int k = 0; k < 256; k++)
                    if (row[k] != CoveragePixel(mode, RUN_WRITER, dst[k], colour, c) && failures++ < 5)
                        ADD_FAILURE() << "mode " << mode << " c " << c << std::hex << " d " << dst[k] << " colour "
                                      << colour << " got " << row[k];
            }
        EXPECT_EQ(failures, 0) << "mode " << mode;
    }
}

// A span gives each pixel what the pixel writer gives it at that pixel's
// coverage: every mode, every coverage, destination and colour byte, spans of
// 1 to 11 pixels (each tail of the four-pixel steps) at four alignments, the
// pixels beside the span untouched.
TEST_F(CoverageWriters_, SpanWritersGiveEachPixelThePixelRule) {
    const std::vector<Argb> dst = AllDestinations();
    const uint32_t UNTOUCHED = 0x5A5A5A5Au;
    for (int mode : {1, 2, 3, 4, 5, 10, 0, 7, 16}) {
        SelectCoverageWriters(mode);
        // Modes 0, 7 and 16 have no rule of their own, so their spans are expected to follow copy;
        // the other six keep their own number.
        int rule = mode >= 1 && mode <= 5 ? mode : mode == 10 ? 10 : BLEND_COPY;
        int failures = 0;
        // Steps of 5 and 37 keep the sweep short: 52 colours and 7 starting destinations for each
        // length and offset.
        for (uint32_t s = 0; s < 256; s += 5) {
            Argb colour = SweepColour(s);
            for (int n = 1; n <= 11; n++)
                for (int offset = 0; offset < 4; offset++)
                    for (uint32_t from = 0; from < 256; from += 37) {
                        // The longest span at the last offset fills pixels 3 to 13, so at least
                        // two untouched pixels always follow. At offset 0 none lies in front.
                        alignas(16) Argb row[16];
                        uint8_t coverage[11];
                        for (int k = 0; k < 16; k++) row[k] = UNTOUCHED;
                        for (int k = 0; k < n; k++) {
                            row[offset + k] = dst[(from + 11 * k) & 255];
                            // Neighbours differ by 29 modulo 256, so one coverage spread over a
                            // group of four pixels would not pass for the right ones. With from =
                            // 37, s = 5 and k = 2 the sum is 259 + 58 + 5 = 322, stored as 66.
                            coverage[k] = (uint8_t)(from * 7 + 29 * k + s);
                        }
                        coverageWriters.spanWriter(row + offset, colour, n, coverage);
                        for (int k = 0; k < 16; k++) {
                            int inside = k >= offset && k < offset + n;
                            // The expectation uses the pixel rule, not the run rule, which can
                            // differ even at equal coverage. It reads dst again because the row
                            // has been overwritten by now.
                            Argb want = inside ? CoveragePixel(rule, PIXEL_WRITER, dst[(from + 11 * (k - offset)) & 255],
                                                               colour, coverage[k - offset])
                                               : UNTOUCHED;
                            if (row[k] != want && failures++ < 5)
                                ADD_FAILURE() << "mode " << mode << " n " << n << " offset " << offset << " pixel " << k
                                              << std::hex << " got " << row[k] << " want " << want;
                        }
                    }
        }
        EXPECT_EQ(failures, 0) << "mode " << mode;
    }
}

// Mode values without a rule of their own, in and out of range, write the copy
// rule, pixel and run alike.
TEST_F(CoverageWriters_, OtherModesGiveTheCopyRule) {
    const std::vector<Argb> dst = AllDestinations();
    alignas(16) Argb row[256];
    for (int mode : {0, 6, 7, 8, 9, 11, 12, 13, 14, 15, -1, 16, 1000, INT32_MIN}) {
        // Add is installed first so that a selection which ignored an unknown mode would leave add
        // in place and fail, rather than pass on copy writers already there.
        SelectCoverageWriters(BLEND_ADD);
        SelectCoverageWriters(mode);
        // The mode is recorded as asked for, even when copy writers stand in for it.
        EXPECT_EQ(coverageWriters.selectedMode, mode);
        int failures = 0;
        for (uint32_t c = 0; c < 256; c += 3) {
            Argb colour = SweepColour(c * 5);
            memcpy(row, dst.data(), sizeof row);
            coverageWriters.runWriter(row, colour, 256, c);
            for (int k = 0; k < 256; k++) {
                Argb p = dst[k];
                coverageWriters.pixelWriter(&p, colour, c);
                if (p != CoveragePixel(BLEND_COPY, PIXEL_WRITER, dst[k], colour, c)) failures++;
                if (row[k] != CoveragePixel(BLEND_COPY, RUN_WRITER, dst[k], colour, c)) failures++;
            }
        }
        EXPECT_EQ(failures, 0) << "mode " << mode;
    }
}

TEST_F(CoverageWriters_, ResetInstallsTheCopyWriters) {
    // Starting from subtract makes the reset visible.
    SelectCoverageWriters(BLEND_SUB);
    ResetCoverageWriters();
    EXPECT_EQ(coverageWriters.selectedMode, BLEND_COPY);
    Argb p = 0xFF000000u;
    coverageWriters.pixelWriter(&p, 0xFF00FF00u, 255);
    // Green is (0 · 1 + 255 · 255) / 256 = 254, rounded down; alpha is (255 · 1 + 255 · 255) / 256
    // = 255. An exact store would give 0xFF00FF00 instead.
    EXPECT_EQ(p, 0xFF00FE00u);
}

// The cases worked by hand, including the two places where pixel and run differ.
struct HandCase {
    const char* what;
    int mode;
    Argb d, colour;
    uint32_t c;
    // Expected results of the pixel writer and of a one-pixel run, kept apart because rounding and
    // the alpha byte may differ between them.
    Argb pixel, run;
};

const HandCase HAND_CASES[] = {
    {"copy at 255: pixel rounds down, run exact", 1, 0xFF000000u, 0xFF00FF00u, 255, 0xFF00FE00u, 0xFF00FF00u},
    {"copy at 0 leaves the pixel", 1, 0x12345678u, 0xFFFFFFFFu, 0, 0x12345678u, 0x12345678u},
    {"copy at 128, run's alpha byte from c", 1, 0x00000000u, 0xFFFFFFFFu, 128, 0x7F7F7F7Fu, 0x407F7F7Fu},
    // alpha 255 at 255: pixel a = 254, (2d + 254 s) / 256; run a = 255: exact.
    {"alpha divisors 256 and 255", 2, 0x00000000u, 0xFFFFFFFFu, 255, 0xFDFDFDFDu, 0xFFFFFFFFu},
    {"alpha at 0 leaves the pixel", 2, 0x80808080u, 0xFFFFFFFFu, 0, 0x80808080u, 0x80808080u},
    {"add at 0 leaves the pixel", 3, 0x80808080u, 0xFFFFFFFFu, 0, 0x80808080u, 0x80808080u},
    {"add saturates", 3, 0xF0F0F0F0u, 0x20202020u, 255, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {"sub at 0 leaves the pixel", 4, 0x80808080u, 0xFFFFFFFFu, 0, 0x80808080u, 0x80808080u},
    {"sub clamps at 0", 4, 0x0F0F0F0Fu, 0x80808080u, 255, 0x00000000u, 0x00000000u},
    // t = (255 · 171 + 50 · 85) / 256 = 186 for the colour bytes; alpha t = 255 · 85 / 256 = 84.
    {"mul 0xFF323232 at 85", 5, 0xFFFFFFFFu, 0xFF323232u, 85, 0x53B9B9B9u, 0x53B9B9B9u},
    // At 0: colour bytes times 255/256, alpha cleared.
    {"mul at 0", 5, 0xFF01FF80u, 0xFF000000u, 0, 0x0000FE7Fu, 0x0000FE7Fu},
    // At 0 the scaled colour is 0: black lightens to 1, white stays.
    {"screen at 0", 10, 0x00FF00FFu, 0xFFFFFFFFu, 0, 0x01FF01FFu, 0x01FF01FFu},
    {"screen 128 over 128", 10, 0x80808080u, 0x80808080u, 255, 0xC0C0C0C0u, 0xC0C0C0C0u},
};

TEST_F(CoverageWriters_, HandWorkedCases) {
    for (const HandCase& h : HAND_CASES) {
        SelectCoverageWriters(h.mode);
        Argb p = h.d;
        coverageWriters.pixelWriter(&p, h.colour, h.c);
        EXPECT_EQ(p, h.pixel) << h.what << " (pixel)";
        alignas(16) Argb row[3] = {h.d, h.d, h.d};
        // The run starts at the middle pixel, 4 bytes past a 16-byte boundary, so both neighbours
        // can show a write outside it.
        coverageWriters.runWriter(row + 1, h.colour, 1, h.c);
        EXPECT_EQ(row[1], h.run) << h.what << " (run)";
        EXPECT_EQ(row[0], h.d);
        EXPECT_EQ(row[2], h.d);
    }
}

// A run at every start alignment and length touches exactly its pixels.
class RunLayout : public ::testing::Test {
protected:
    static const int GUARD = 8;
    static const int LONGEST = 1000;
    // GUARD is a multiple of 4, so buffer + GUARD is 16-byte aligned and the offset alone sets the
    // alignment. The extra 4 pixels make room for offsets 0 to 3: the furthest run ends at index
    // 1010 of 1020, leaving nine pixels behind it.
    alignas(16) Argb buffer[GUARD + 4 + LONGEST + GUARD];

    void Fill() {
        // The odd multiplier makes all pixels distinct, so a value moved from another place shows.
        // Original repeats this formula instead of keeping a second copy, and the two must stay
        // equal.
        for (int k = 0; k < (int)(sizeof buffer / 4); k++) buffer[k] = 0x9E3779B9u * (uint32_t)(k + 1);
    }
    Argb Original(int k) const { return 0x9E3779B9u * (uint32_t)(k + 1); }

    template <typename Write, typename Expect>
    int Sweep(Write write, Expect expect) {
        // Lengths 1 to 40 take in every remainder of small blocks; the longer ones add counts at
        // and beside 64 and 256. That makes 48 lengths at each of four offsets.
        std::vector<int> lengths;
        for (int n = 1; n <= 40; n++) lengths.push_back(n);
        for (int n : {63, 64, 65, 127, 255, 256, 333, LONGEST}) lengths.push_back(n);
        int failures = 0;
        for (int offset = 0; offset < 4; offset++)
            for (int n : lengths) {
                Fill();
                int first = GUARD + offset;
                write(buffer + first, n);
                for (int k = 0; k < (int)(sizeof buffer / 4); k++) {
                    // The whole buffer is checked, not just the run. For offset 2 and length 5,
                    // first is 10: pixels 10 to 14 must hold the expected result and all others
                    // their original value.
                    Argb want = k >= first && k < first + n ? expect(Original(k)) : Original(k);
                    // The reported pixel counts from the start of the run, so a negative number
                    // lies before it and one of at least the length lies after it.
                    if (buffer[k] != want && failures++ < 5)
                        ADD_FAILURE() << "offset " << offset << " length " << n << " pixel " << k - first;
                }
            }
        return failures;
    }
};

TEST_F(RunLayout, KernelsAtEveryLengthAndAlignment) {
    struct {
        RunKernel kernel;
        int mode;
    } const kernels[] = {{RunKernelCopy, BLEND_COPY}, {RunKernelAlpha, BLEND_ALPHA}, {RunKernelAdd, BLEND_ADD},
                         {RunKernelSub, BLEND_SUB},   {RunKernelMul, BLEND_MUL},     {RunKernelScreen, BLEND_SCREEN}};
    for (const auto& k : kernels)
        for (Argb colour : {0x80C0407Fu, 0xFF000000u, 0x01FFFE10u}) {
            // Kernels take no coverage and are called directly, so no mode is selected and the
            // expectation is ReferencePixel, not CoveragePixel.
            int failures = Sweep([&](Argb* p, int n) { k.kernel(p, colour, n); },
                                 [&](Argb d) { return ReferencePixel(k.mode, d, colour); });
            EXPECT_EQ(failures, 0) << "kernel of mode " << k.mode << std::hex << " colour " << colour;
        }
}

TEST_F(RunLayout, RunWritersAtEveryLengthAndAlignment) {
    for (int mode = 0; mode <= 15; mode++)
        for (uint32_t c : {255u, 254u, 100u, 0u}) {
            SelectCoverageWriters(mode);
            const Argb colour = 0xC0FF2080u;
            // The mode goes to CoveragePixel unmapped, unlike in the span test, so this relies on
            // the reference itself treating modes without a rule as copy.
            int failures = Sweep([&](Argb* p, int n) { coverageWriters.runWriter(p, colour, n, c); },
                                 [&](Argb d) { return CoveragePixel(mode, RUN_WRITER, d, colour, c); });
            EXPECT_EQ(failures, 0) << "mode " << mode << " coverage " << c;
        }
    // This fixture has no TearDown to restore the writers. Sweep reports mismatches without
    // aborting, so this line is still reached after failures.
    ResetCoverageWriters();
}

// An empty or negative count writes nothing.
TEST_F(RunLayout, EmptyRunsWriteNothing) {
    for (RunKernel k : {RunKernelCopy, RunKernelAlpha, RunKernelAdd, RunKernelSub, RunKernelMul, RunKernelScreen})
        for (int n : {0, -1, -2, -3, -5, -28, INT32_MIN}) {
            Fill();
            // The start is one pixel off alignment, so any lead-in a kernel might run up to a
            // boundary is tried with these counts too. INT32_MIN also tries a count that would
            // wrap if more were subtracted from it.
            k(buffer + GUARD + 1, 0xFFFFFFFFu, n);
            for (int i = 0; i < (int)(sizeof buffer / 4); i++) ASSERT_EQ(buffer[i], Original(i)) << n;
        }
}

}  // namespace
