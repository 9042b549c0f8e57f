// The quiet step. Below 2^-125 every float is a whole number of units of
// 2^-149, and the float rules give:
// - a sum or difference of two such numbers is exact as long as it stays
//   below 2^24 units, so sums follow integer addition, in any order;
// - a product or quotient is the exact value rounded to the grid, half to
//   even, so each of the step's roundings is a function of whole units: the
//   spring's pull of a height, each coupling term of a neighbours' sum, the
//   damping of a velocity. Each is odd and never falls as its argument grows,
//   so it is a staircase: the number of its steps at or below |x|, with the
//   sign of x. The stairs are found once per set of constants by running the
//   very float operations of the step on every argument the step can meet.
// - no negative zero arises: a velocity or height that is not -0 gives none,
//   as -0 comes only from -0 + -0, -0 - +0 or a product that rounds to zero,
//   and the damping (above a half) rounds no nonzero velocity to zero.
// So, while every height and velocity is within QUIET_LIMIT units and no -0,
// a step in int16 lanes (eight masses at a time, no divisions, no subnormal
// arithmetic) gives the float step's bits. A touched field left alone ends in
// such a noise for good (it never comes to rest).
#include "toy/field_quiet.h"
#include <emmintrin.h>
#include <string.h>
#include "toy/field.h"

static const int MAX_STAIRS = 1024;
static const int USED_STAIRS = 1024;  // broadcast for one step, all staircases together

struct Staircase {
    int16_t below[MAX_STAIRS];  // each step's magnitude minus 1
    int32_t count;
};

// The stairs for one set of constants.
static struct {
    float constants[5];
    int32_t along, across;
    int32_t built, usable;
    Staircase spring, damping;  // damping: how much the damping takes off
    Staircase alongTerm[QUIET_MAX_ALONG], acrossTerm[QUIET_MAX_ACROSS];
} stairs;

static int16_t* room;

int64_t QuietRoom(int32_t rows, int32_t columns) {
    int64_t units = (int64_t)rows * (2 * (int64_t)columns + 2 * QUIET_MAX_ALONG);
    return (units + 1) / 2;
}

void SetQuietRoom(float* block) {
    room = (int16_t*)block;
    stairs.built = 0;
}

static inline float Unit(int32_t n) {
    union { uint32_t u; float f; } x;
    x.u = n < 0 ? 0x80000000u | (uint32_t)-n : (uint32_t)n;
    return x.f;
}

// Units of a float below 2^-125 (its magnitude's bits), or a huge number.
static inline int32_t Units(float f) {
    union { uint32_t u; float f; } x;
    x.f = f;
    int32_t m = (int32_t)(x.u & 0x7FFFFFFFu);
    return x.u >> 31 ? -m : m;
}

enum Operation { SPRING, DAMPING, ALONG, ACROSS };

// One of the step's roundings of x units, by the step's own float operations.
static int32_t Rounded(Operation op, int k, int32_t x) {
    const WaveField& f = waveField;
    switch (op) {
    case SPRING: return Units((Unit(x) - f.restLevel) * f.springConstant);
    case DAMPING: return x - Units(f.damping * Unit(x));
    case ALONG: return Units(Unit(x) * f.couplingConstant / (float)k);
    case ACROSS: return Units(Unit(x) * f.couplingConstant / (float)(2 * k));
    }
    return 0;
}

// The stairs of op for arguments up to `limit` units; 0 if it is no staircase
// (it falls somewhere or is not odd) or has too many.
static int Climb(Staircase* s, Operation op, int k, int32_t limit) {
    s->count = 0;
    int32_t last = 0;
    if (Rounded(op, k, 0) != 0) return 0;
    for (int32_t x = 1; x <= limit; x++) {
        int32_t y = Rounded(op, k, x);
        if (y < last || Rounded(op, k, -x) != -y) return 0;
        for (; last < y; last++) {
            if (s->count == MAX_STAIRS) return 0;
            s->below[s->count++] = (int16_t)(x - 1);
        }
    }
    return 1;
}

// The step's value of a staircase at a magnitude.
static int32_t Height(const Staircase& s, int32_t x) {
    int32_t n = 0;
    while (n < s.count && s.below[n] < x) n++;
    return n;
}

static int BuildStairs(int along, int across) {
    const WaveField& f = waveField;
    uint32_t restBits;
    memcpy(&restBits, &f.restLevel, 4);
    // Positive constants keep every staircase rising; a damping above a half
    // keeps a velocity of one unit, so no zero (and no -0) comes of one.
    if (restBits != 0 || !(f.springConstant > 0.0f && f.couplingConstant > 0.0f && f.damping > 0.5f &&
                           f.springConstant <= 1.0f && f.couplingConstant <= 1.0f && f.damping <= 1.0f))
        return 0;
    if (!Climb(&stairs.spring, SPRING, 0, QUIET_LIMIT)) return 0;
    int32_t accLimit = QUIET_LIMIT + 2 * Height(stairs.spring, QUIET_LIMIT);
    for (int k = 1; k <= along; k++) {
        if (!Climb(&stairs.alongTerm[k - 1], ALONG, k, 4 * QUIET_LIMIT)) return 0;
        accLimit += Height(stairs.alongTerm[k - 1], 4 * QUIET_LIMIT);
    }
    for (int k = 1; k <= across; k++) {
        if (!Climb(&stairs.acrossTerm[k - 1], ACROSS, k, 4 * QUIET_LIMIT)) return 0;
        accLimit += Height(stairs.acrossTerm[k - 1], 4 * QUIET_LIMIT);
    }
    // Every sum of the step stays far below 2^24 units, and in int16.
    if (accLimit > 30000) return 0;
    return Climb(&stairs.damping, DAMPING, 0, accLimit);
}

// A staircase's steps at or below `limit`, broadcast into used[*next...].
struct UsedStairs {
    const __m128i* first;
    int32_t count;
};

static UsedStairs Broadcast(const Staircase& s, int32_t limit, __m128i* used, int* next) {
    UsedStairs u = {used + *next, 0};
    while (u.count < s.count && s.below[u.count] < limit) {
        used[*next + u.count] = _mm_set1_epi16(s.below[u.count]);
        u.count++;
    }
    *next += u.count;
    return u;
}

// The staircase at x, eight lanes: its steps at or below |x|, with x's sign.
static inline __m128i Stairs(__m128i x, UsedStairs s) {
    __m128i sign = _mm_srai_epi16(x, 15);
    __m128i magnitude = _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
    __m128i n = _mm_setzero_si128();
    for (int j = 0; j < s.count; j++) n = _mm_sub_epi16(n, _mm_cmpgt_epi16(magnitude, s.first[j]));
    return _mm_sub_epi16(_mm_xor_si128(n, sign), sign);
}

// n floats into units, *mostOfAll raised to their largest magnitude; 0 if one is
// beyond QUIET_LIMIT units or -0.
static int ToUnits(const float* from, int16_t* to, int n, int32_t* mostOfAll) {
    const __m128i magnitudeBits = _mm_set1_epi32(0x7FFFFFFF), limit = _mm_set1_epi32(QUIET_LIMIT);
    const __m128i negativeZero = _mm_set1_epi32((int)0x80000000u);
    __m128i most = _mm_setzero_si128(), bad = _mm_setzero_si128(), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i x[2], v[2];
        for (int half = 0; half < 2; half++) {
            x[half] = _mm_castps_si128(_mm_loadu_ps(from + i + 4 * half));
            __m128i m = _mm_and_si128(x[half], magnitudeBits), sign = _mm_srai_epi32(x[half], 31);
            bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpgt_epi32(m, limit), _mm_cmpeq_epi32(x[half], negativeZero)));
            v[half] = _mm_sub_epi32(_mm_xor_si128(m, sign), sign);
        }
        if (_mm_movemask_epi8(bad)) return 0;
        __m128i units = _mm_packs_epi32(v[0], v[1]);
        most = _mm_max_epi16(most, _mm_max_epi16(units, _mm_sub_epi16(zero, units)));
        _mm_storeu_si128((__m128i*)(to + i), units);
    }
    int16_t m[8];
    _mm_storeu_si128((__m128i*)m, most);
    int32_t largest = 0;
    for (int j = 0; j < 8; j++)
        if (m[j] > largest) largest = m[j];
    for (; i < n; i++) {
        int32_t u = Units(from[i]);
        uint32_t raw;
        memcpy(&raw, from + i, 4);
        if (u > QUIET_LIMIT || u < -QUIET_LIMIT || raw == 0x80000000u) return 0;
        if ((u < 0 ? -u : u) > largest) largest = u < 0 ? -u : u;
        to[i] = (int16_t)u;
    }
    if (largest > *mostOfAll) *mostOfAll = largest;
    return 1;
}

// Eight units as floats.
static inline void StoreUnits(float* to, __m128i units) {
    const __m128i signBit = _mm_set1_epi32((int)0x80000000u);
    __m128i wide[2] = {_mm_srai_epi32(_mm_unpacklo_epi16(units, units), 16),
                       _mm_srai_epi32(_mm_unpackhi_epi16(units, units), 16)};
    for (int half = 0; half < 2; half++) {
        __m128i sign = _mm_srai_epi32(wide[half], 31);
        __m128i m = _mm_sub_epi32(_mm_xor_si128(wide[half], sign), sign);
        _mm_storeu_si128((__m128i*)(to + 4 * half), _mm_or_si128(m, _mm_and_si128(sign, signBit)));
    }
}

static inline int Wrap(int i, int n) {
    int m = i % n;
    return m < 0 ? m + n : m;
}

int QuietStep(int along, int across, int* differ) {
    WaveField& f = waveField;
    const int columns = f.columns, rows = f.rows;
    if (!room || rows <= 0 || columns < 8 || along > QUIET_MAX_ALONG || across > QUIET_MAX_ACROSS) return 0;
    const float constants[5] = {f.restLevel, f.springConstant, f.couplingConstant, f.reach, f.damping};
    if (!stairs.built || memcmp(stairs.constants, constants, sizeof constants) || stairs.along != along ||
        stairs.across != across) {
        memcpy(stairs.constants, constants, sizeof constants);
        stairs.along = along;
        stairs.across = across;
        stairs.built = 1;
        stairs.usable = BuildStairs(along, across);
    }
    if (!stairs.usable) return 0;
    // The heights in rows padded with their wrapped neighbours, the velocities.
    const int stride = columns + 2 * QUIET_MAX_ALONG;
    int16_t* heights = room + QUIET_MAX_ALONG;
    int16_t* velocities = room + (int64_t)rows * stride;
    int32_t largestHeight = 0, largestVelocity = 0;
    for (int r = 0; r < rows; r++) {
        int16_t* h = heights + (int64_t)r * stride;
        if (!ToUnits(f.heights + (int64_t)r * columns, h, columns, &largestHeight) ||
            !ToUnits(f.velocities + (int64_t)r * columns, velocities + (int64_t)r * columns, columns,
                     &largestVelocity))
            return 0;
        for (int i = 1; i <= QUIET_MAX_ALONG; i++) {
            h[-i] = h[Wrap(-i, columns)];
            h[columns - 1 + i] = h[Wrap(columns - 1 + i, columns)];
        }
    }
    // Only the stairs this step can reach.
    static __m128i used[USED_STAIRS];
    int next = 0;
    const int32_t sums = 4 * largestHeight;
    UsedStairs spring = Broadcast(stairs.spring, largestHeight, used, &next);
    int32_t accLimit = largestVelocity + 2 * spring.count;
    UsedStairs alongTerm[QUIET_MAX_ALONG], acrossTerm[QUIET_MAX_ACROSS];
    for (int k = 0; k < along; k++) {
        if (next + stairs.alongTerm[k].count > USED_STAIRS) return 0;
        alongTerm[k] = Broadcast(stairs.alongTerm[k], sums, used, &next);
        accLimit += alongTerm[k].count;
    }
    for (int k = 0; k < across; k++) {
        if (next + stairs.acrossTerm[k].count > USED_STAIRS) return 0;
        acrossTerm[k] = Broadcast(stairs.acrossTerm[k], sums, used, &next);
        accLimit += acrossTerm[k].count;
    }
    if (next + stairs.damping.count > USED_STAIRS) return 0;
    UsedStairs damping = Broadcast(stairs.damping, accLimit, used, &next);
    __m128i changed = _mm_setzero_si128();
    for (int r = 0; r < rows; r++) {
        const int16_t* h = heights + (int64_t)r * stride;
        const int16_t* v = velocities + (int64_t)r * columns;
        const int16_t* above[QUIET_MAX_ACROSS];
        const int16_t* below[QUIET_MAX_ACROSS];
        for (int k = 1; k <= across; k++) {
            above[k - 1] = heights + (int64_t)Wrap(r - k, rows) * stride;
            below[k - 1] = heights + (int64_t)Wrap(r + k, rows) * stride;
        }
        float* outH = f.heights + (int64_t)r * columns;
        float* outV = f.velocities + (int64_t)r * columns;
        // The last eight end at the last column, over some done already:
        // every input is read from the units, so those come out the same.
        for (int c = 0;; c += 8) {
            if (c > columns - 8) c = columns - 8;
            __m128i hc = _mm_loadu_si128((const __m128i*)(h + c));
            __m128i vc = _mm_loadu_si128((const __m128i*)(v + c));
            __m128i twice = _mm_add_epi16(hc, hc);
            __m128i pull = Stairs(hc, spring);
            __m128i sum = _mm_sub_epi16(_mm_sub_epi16(vc, pull), pull);
            for (int k = 1; k <= along; k++) {
                __m128i pair = _mm_add_epi16(_mm_loadu_si128((const __m128i*)(h + c - k)),
                                             _mm_loadu_si128((const __m128i*)(h + c + k)));
                sum = _mm_add_epi16(sum, Stairs(_mm_sub_epi16(pair, twice), alongTerm[k - 1]));
            }
            for (int k = 0; k < across; k++) {
                __m128i pair = _mm_add_epi16(_mm_loadu_si128((const __m128i*)(above[k] + c)),
                                             _mm_loadu_si128((const __m128i*)(below[k] + c)));
                sum = _mm_add_epi16(sum, Stairs(_mm_sub_epi16(pair, twice), acrossTerm[k]));
            }
            __m128i damped = _mm_sub_epi16(sum, Stairs(sum, damping));
            __m128i moved = _mm_add_epi16(hc, damped);
            changed = _mm_or_si128(changed, _mm_or_si128(damped, _mm_xor_si128(damped, vc)));
            StoreUnits(outV + c, damped);
            StoreUnits(outH + c, moved);
            if (c == columns - 8) break;
        }
    }
    *differ = _mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) != 0xFFFF;
    return 1;
}
