// The wave field and its update. Neither coupling pass changes a height, so
// every force of a frame comes from the heights of the frame before; each sum
// is grouped exactly as the rule is written, which fixes the rounding. The
// SSE2 loops run four columns side by side with the same operations in the
// same order as the scalar ones, so they give the same bits; so do the AVX2
// loops of the coupling passes, eight columns side by side, where the build and
// the processor have them (base/simd.h).
#include "toy/field.h"
#include "toy/field_internal.h"
#include <emmintrin.h>
#include "base/simd.h"
#ifdef UNDAREL_WIDE_VECTORS
#include <immintrin.h>
#endif
#include <math.h>
#include <string.h>
#include "canvas/canvas.h"
#include "base/memory.h"
#include "base/workers.h"

WaveField waveField;

// i mod n as a number from 0 to n - 1, also for negative i.
static inline int Wrap(int i, int n) {
    int m = i % n;
    return m < 0 ? m + n : m;
}

// A block of count elements of elementSize bytes, or null after the shell's
// "Out of memory" report; a size beyond 32 bits is out of memory as well.
static void* AllocateArray(int64_t count, unsigned elementSize) {
    uint64_t bytes = (uint64_t)count * elementSize;
    return AlignedAlloc16(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)bytes, 1);
}

void FreeWaveField() {
    AlignedFree(waveField.heights);
    AlignedFree(waveField.velocities);
    AlignedFree(waveField.rowColors);
    waveField.heights = nullptr;
    waveField.velocities = nullptr;
    waveField.rowColors = nullptr;
    waveField.stepStart = nullptr;
    waveField.stepAtRest = 0;
    waveField.stepSkipped = 0;
}

void AllocateWaveField() {
    WaveField& f = waveField;
    FreeWaveField();
    f.columns = canvas.viewWidth / COLUMN_SPACING + 1;
    f.rows = canvas.viewHeight / ROW_SPACING - 1;
    // Under 64 pixels there are no strings; under 32 the rule would give -1.
    if (f.rows < 0) f.rows = 0;
    f.topRowY = canvas.viewHeight - f.rows * ROW_SPACING;
    int64_t masses = (int64_t)f.rows * f.columns;
    // The top band's colour exists even when there are no strings.
    f.rowColors = (Argb*)AllocateArray(f.rows + 1, sizeof(Argb));
    if (f.rowColors && masses > 0) {
        f.heights = (float*)AllocateArray(masses, sizeof(float));
        // The velocities, then StepField's copy of them, in one block.
        if (f.heights) f.velocities = (float*)AllocateArray(2 * masses, sizeof(float));
    }
    if (!f.rowColors || (masses > 0 && !f.velocities)) {
        FreeWaveField();
        f.columns = 0;
        f.rows = 0;
        return;
    }
    if (masses > 0) f.stepStart = f.velocities + masses;
    for (int64_t i = 0; i < masses; i++) {
        f.heights[i] = f.restLevel;
        f.velocities[i] = 0.0f;
    }
}

static const int MAX_BRUSH_RADIUS = 4096;

void ApplyBrush(int x, int y, int radius) {
    WaveField& f = waveField;
    f.stepAtRest = 0;
    if (f.rows <= 0 || radius <= 0) return;
    // A brush wider than any screen only repeats the wrap; the bound keeps the
    // loops short and every index inside int.
    if (radius > MAX_BRUSH_RADIUS) radius = MAX_BRUSH_RADIUS;
    int cx = x / COLUMN_SPACING;
    int cy = (int)(((int64_t)y - f.topRowY) / ROW_SPACING);
    float fr = (float)radius;
    // Rows count four times as far as columns: rows beyond radius / 4 lie wholly
    // outside the circle.
    int rowReach = radius / 4;
    for (int r = cy - rowReach; r <= cy + rowReach; r++) {
        float dr = (float)(4 * (r - cy));
        float* v = f.velocities + (int64_t)Wrap(r, f.rows) * f.columns;
        for (int c = cx - radius; c <= cx + radius; c++) {
            float dc = (float)(c - cx);
            float d = sqrtf(dc * dc + dr * dr);
            if (d > fr) continue;
            float t = d / fr;
            float amount = f.brushForce * (1.0f - t * t * (3.0f - 2.0f * t));
            float& cell = v[Wrap(c, f.columns)];
            cell += amount;
            if (cell > f.maxBrushVelocity) cell = f.maxBrushVelocity;
        }
    }
}

void ApplyBrushes(const BrushPoint* points, int count, int radius) {
    if (count > MAX_BRUSHES) count = MAX_BRUSHES;
    for (int i = 0; i < count; i++) ApplyBrush(points[i].x, points[i].y, radius);
}

// Along one string, for columns first..last whose neighbours need the wrap.
static void CoupleAlongWrapped(const float* h, float* v, int first, int last, int reachCount) {
    const WaveField& f = waveField;
    for (int c = first; c <= last; c++) {
        float hc = h[c];
        float vc = v[c] - (hc - f.restLevel) * f.springConstant;
        for (int k = 1; k <= reachCount; k++)
            vc = ((h[Wrap(c - k, f.columns)] + h[Wrap(c + k, f.columns)]) - 2.0f * hc) * f.couplingConstant /
                     (float)k + vc;
        v[c] = vc;
    }
}

#ifdef UNDAREL_WIDE_VECTORS
// The inner columns c .. end - 1 of one string along it, eight at a time (the
// 128-bit loop's operations on twice the lanes); returns the first column left.
__attribute__((target("avx2"))) static int CoupleAlongWide(const float* h, float* v, int c, int end,
                                                           int reachCount) {
    const WaveField& f = waveField;
    const __m256 rest = _mm256_set1_ps(f.restLevel);
    const __m256 spring = _mm256_set1_ps(f.springConstant);
    const __m256 coupling = _mm256_set1_ps(f.couplingConstant);
    for (; c + 8 <= end; c += 8) {
        __m256 hc = _mm256_loadu_ps(h + c);
        __m256 twice = _mm256_add_ps(hc, hc);
        __m256 vc = _mm256_sub_ps(_mm256_loadu_ps(v + c), _mm256_mul_ps(_mm256_sub_ps(hc, rest), spring));
        for (int k = 1; k <= reachCount; k++) {
            __m256 pair = _mm256_add_ps(_mm256_loadu_ps(h + c - k), _mm256_loadu_ps(h + c + k));
            __m256 term = _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(pair, twice), coupling), _mm256_set1_ps((float)k));
            vc = _mm256_add_ps(term, vc);
        }
        _mm256_storeu_ps(v + c, vc);
    }
    return c;
}

// String r across the strings, columns from c on, eight at a time.
__attribute__((target("avx2"))) static int CoupleAcrossWide(int r, int c, int reachCount) {
    const WaveField& f = waveField;
    const float* h = f.heights + (int64_t)r * f.columns;
    float* v = f.velocities + (int64_t)r * f.columns;
    const __m256 rest = _mm256_set1_ps(f.restLevel);
    const __m256 spring = _mm256_set1_ps(f.springConstant);
    const __m256 coupling = _mm256_set1_ps(f.couplingConstant);
    for (; c + 8 <= f.columns; c += 8) {
        __m256 hc = _mm256_loadu_ps(h + c);
        __m256 twice = _mm256_add_ps(hc, hc);
        __m256 vc = _mm256_sub_ps(_mm256_loadu_ps(v + c), _mm256_mul_ps(_mm256_sub_ps(hc, rest), spring));
        for (int k = 1; k <= reachCount; k++) {
            const float* above = f.heights + (int64_t)Wrap(r - k, f.rows) * f.columns;
            const float* below = f.heights + (int64_t)Wrap(r + k, f.rows) * f.columns;
            __m256 pair = _mm256_add_ps(_mm256_loadu_ps(above + c), _mm256_loadu_ps(below + c));
            __m256 term =
                _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(pair, twice), coupling), _mm256_set1_ps((float)(2 * k)));
            vc = _mm256_add_ps(term, vc);
        }
        _mm256_storeu_ps(v + c, vc);
    }
    return c;
}
#endif

// Columns 0 .. count - 1 of h along one string, their neighbours read from h
// to reachCount places on either side: four (or eight) at a time, then one
// at a time.
static void CoupleAlongRun(const float* h, float* v, int count, int reachCount, int wide) {
    const WaveField& f = waveField;
    const __m128 rest = _mm_set1_ps(f.restLevel);
    const __m128 spring = _mm_set1_ps(f.springConstant);
    const __m128 coupling = _mm_set1_ps(f.couplingConstant);
    int c = 0;
#ifdef UNDAREL_WIDE_VECTORS
    if (wide) c = CoupleAlongWide(h, v, c, count, reachCount);
#else
    (void)wide;
#endif
    for (; c + 4 <= count; c += 4) {
        __m128 hc = _mm_loadu_ps(h + c);
        __m128 twice = _mm_add_ps(hc, hc);
        __m128 vc = _mm_sub_ps(_mm_loadu_ps(v + c), _mm_mul_ps(_mm_sub_ps(hc, rest), spring));
        for (int k = 1; k <= reachCount; k++) {
            __m128 pair = _mm_add_ps(_mm_loadu_ps(h + c - k), _mm_loadu_ps(h + c + k));
            __m128 term = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(pair, twice), coupling), _mm_set1_ps((float)k));
            vc = _mm_add_ps(term, vc);
        }
        _mm_storeu_ps(v + c, vc);
    }
    for (; c < count; c++) {
        float hc = h[c];
        float vc = v[c] - (hc - f.restLevel) * f.springConstant;
        for (int k = 1; k <= reachCount; k++)
            vc = ((h[c - k] + h[c + k]) - 2.0f * hc) * f.couplingConstant / (float)k + vc;
        v[c] = vc;
    }
}

// Reaches up to this take the wrapped columns through a copy of their
// neighbourhood laid out straight, on the stack.
static const int MAX_STRAIGHT_REACH = 128;

// Pass 1: along the strings first..end - 1, reach neighbours on each side,
// weights 1 / k. The columns within reach of a string's ends have neighbours
// across the wrap: those of each end are copied in order (the neighbours
// wrapped into place), so that they take the same loops as the inner ones.
static void CoupleAlongStrings(int reachCount, int first, int end) {
    const WaveField& f = waveField;
    const int n = f.columns, wide = WideVectors();
    const int straight = n > 2 * reachCount && reachCount <= MAX_STRAIGHT_REACH;
    float around[3 * MAX_STRAIGHT_REACH];
    for (int r = first; r < end; r++) {
        const float* h = f.heights + (int64_t)r * n;
        float* v = f.velocities + (int64_t)r * n;
        if (!straight) {
            CoupleAlongWrapped(h, v, 0, n - 1, reachCount);
            continue;
        }
        CoupleAlongRun(h + reachCount, v + reachCount, n - 2 * reachCount, reachCount, wide);
        // Columns 0 .. reachCount - 1, then the last reachCount.
        for (int i = 0; i < 3 * reachCount; i++) around[i] = h[Wrap(i - reachCount, n)];
        CoupleAlongRun(around + reachCount, v, reachCount, reachCount, wide);
        for (int i = 0; i < 3 * reachCount; i++) around[i] = h[Wrap(n - 2 * reachCount + i, n)];
        CoupleAlongRun(around + reachCount, v + n - reachCount, reachCount, reachCount, wide);
    }
}

// Pass 2: across the strings first..end - 1, reach / 4 strings above and
// below, weights 1 / (2k).
static void CoupleAcrossStrings(int reachCount, int first, int end) {
    const WaveField& f = waveField;
    const __m128 rest = _mm_set1_ps(f.restLevel);
    const __m128 spring = _mm_set1_ps(f.springConstant);
    const __m128 coupling = _mm_set1_ps(f.couplingConstant);
    const int wide = WideVectors();
    for (int r = first; r < end; r++) {
        const float* h = f.heights + (int64_t)r * f.columns;
        float* v = f.velocities + (int64_t)r * f.columns;
        int c = 0;
#ifdef UNDAREL_WIDE_VECTORS
        if (wide) c = CoupleAcrossWide(r, c, reachCount);
#else
        (void)wide;
#endif
        for (; c + 4 <= f.columns; c += 4) {
            __m128 hc = _mm_loadu_ps(h + c);
            __m128 twice = _mm_add_ps(hc, hc);
            __m128 vc = _mm_sub_ps(_mm_loadu_ps(v + c), _mm_mul_ps(_mm_sub_ps(hc, rest), spring));
            for (int k = 1; k <= reachCount; k++) {
                const float* above = f.heights + (int64_t)Wrap(r - k, f.rows) * f.columns;
                const float* below = f.heights + (int64_t)Wrap(r + k, f.rows) * f.columns;
                __m128 pair = _mm_add_ps(_mm_loadu_ps(above + c), _mm_loadu_ps(below + c));
                __m128 term =
                    _mm_div_ps(_mm_mul_ps(_mm_sub_ps(pair, twice), coupling), _mm_set1_ps((float)(2 * k)));
                vc = _mm_add_ps(term, vc);
            }
            _mm_storeu_ps(v + c, vc);
        }
        for (; c < f.columns; c++) {
            float hc = h[c];
            float vc = v[c] - (hc - f.restLevel) * f.springConstant;
            for (int k = 1; k <= reachCount; k++) {
                const float* above = f.heights + (int64_t)Wrap(r - k, f.rows) * f.columns;
                const float* below = f.heights + (int64_t)Wrap(r + k, f.rows) * f.columns;
                vc = ((above[c] + below[c]) - 2.0f * hc) * f.couplingConstant / (float)(2 * k) + vc;
            }
            v[c] = vc;
        }
    }
}

// Neighbour distances k = 1, 2, ... as long as k <= limit, k compared as a float.
static int ReachCount(float limit) {
    int k = 0;
    while ((float)(k + 1) <= limit) k++;
    return k;
}

void StepWaveField() {
    if (waveField.rows <= 0) return;
    // Both passes run over every mass; the order of the cells does not matter,
    // as no height changes before the frame's rows are integrated.
    CoupleAlongStrings(ReachCount(waveField.reach), 0, waveField.rows);
    CoupleAcrossStrings(ReachCount(waveField.reach * 0.25f), 0, waveField.rows);
}

// Integrates n masses: each velocity damped, each height moved by it. Returns
// the bits in which the new velocities differ from `before` and the new
// heights from the old ones (before may be v itself: each is read first).
static uint32_t IntegrateMasses(float* h, float* v, const float* before, int n, float damping) {
    const __m128 d = _mm_set1_ps(damping);
    __m128i differ = _mm_setzero_si128();
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        __m128 old = _mm_loadu_ps(before + c), hc = _mm_loadu_ps(h + c);
        __m128 vc = _mm_mul_ps(d, _mm_loadu_ps(v + c));
        __m128 hn = _mm_add_ps(hc, vc);
        _mm_storeu_ps(v + c, vc);
        _mm_storeu_ps(h + c, hn);
        differ = _mm_or_si128(differ, _mm_xor_si128(_mm_castps_si128(vc), _mm_castps_si128(old)));
        differ = _mm_or_si128(differ, _mm_xor_si128(_mm_castps_si128(hn), _mm_castps_si128(hc)));
    }
    differ = _mm_or_si128(differ, _mm_shuffle_epi32(differ, 0x4E));
    differ = _mm_or_si128(differ, _mm_shuffle_epi32(differ, 0xB1));
    uint32_t bits = (uint32_t)_mm_cvtsi128_si32(differ);
    for (; c < n; c++) {
        union { float f; uint32_t u; } old, oldH, vn, hn;
        old.f = before[c];
        oldH.f = h[c];
        vn.f = damping * v[c];
        hn.f = oldH.f + vn.f;
        v[c] = vn.f;
        h[c] = hn.f;
        bits |= (vn.u ^ old.u) | (hn.u ^ oldH.u);
    }
    return bits;
}

void IntegrateRow(int row) {
    WaveField& f = waveField;
    if (row < 0 || row >= f.rows) return;
    float* v = f.velocities + (int64_t)row * f.columns;
    IntegrateMasses(f.heights + (int64_t)row * f.columns, v, v, f.columns, f.damping);
}

// A large field's step is split by strings over the helper threads, if any,
// in two rounds: every string coupled (each string's velocities follow from
// the heights, which no coupling changes, and its own velocities, so the
// strings may go in any order and the passes string by string), then every
// string integrated.
int32_t splitStepMasses = SPLIT_STEP_MASSES;
static const int MAX_STEP_PARTS = 16;

struct StepWork {
    int parts;
    uint32_t differ[MAX_STEP_PARTS];
};

static void StringsOfPart(const StepWork& w, int part, int* first, int* end) {
    *first = (int)((int64_t)waveField.rows * part / w.parts);
    *end = (int)((int64_t)waveField.rows * (part + 1) / w.parts);
}

static void CouplePart(void* context, int part, int) {
    int first, end;
    StringsOfPart(*(StepWork*)context, part, &first, &end);
    CoupleAlongStrings(ReachCount(waveField.reach), first, end);
    CoupleAcrossStrings(ReachCount(waveField.reach * 0.25f), first, end);
}

static void IntegratePart(void* context, int part, int) {
    StepWork& w = *(StepWork*)context;
    const WaveField& f = waveField;
    int first, end;
    StringsOfPart(w, part, &first, &end);
    uint32_t differ = 0;
    for (int r = first; r < end; r++) {
        const int64_t at = (int64_t)r * f.columns;
        differ |= IntegrateMasses(f.heights + at, f.velocities + at, f.stepStart + at, f.columns, f.damping);
    }
    w.differ[part] = differ;
}

void StepField() {
    WaveField& f = waveField;
    f.stepSkipped = 0;
    if (f.rows <= 0 || !f.stepStart) return;
    // The step reads nothing else: the same masses and constants, the same step.
    const float constants[5] = {f.restLevel, f.springConstant, f.couplingConstant, f.reach, f.damping};
    if (f.stepAtRest && !memcmp(constants, f.stepConstants, sizeof constants)) {
        f.stepSkipped = 1;
        return;
    }
    const int64_t masses = (int64_t)f.rows * f.columns;
    memcpy(f.stepStart, f.velocities, (size_t)masses * sizeof(float));
    memcpy(f.stepConstants, constants, sizeof constants);
    StepWork work;
    work.parts = masses >= splitStepMasses && !f.stepAlone ? WorkerCount() + 1 : 1;
    if (work.parts > MAX_STEP_PARTS) work.parts = MAX_STEP_PARTS;
    if (work.parts > f.rows) work.parts = f.rows;
    RunParts(work.parts, CouplePart, &work);
    RunParts(work.parts, IntegratePart, &work);
    uint32_t differ = 0;
    for (int i = 0; i < work.parts; i++) differ |= work.differ[i];
    f.stepAtRest = differ == 0;
}
