// The checksum sweep: thousands of small random cases over the drawing entry
// points (every blend mode of fills and blits, polygon fills, discs, dot
// matrices, rounded rectangles, sprites, font text) and a few whole frames of
// the toy (with the mouse's brush, and with two to ten fingers' besides), each
// case drawn on a small noisy canvas and hashed, all folded into one value.
// The same sources built for every target (natively, the i686 program under
// Wine, WebAssembly under node) must give the same value, so a
// drift between SIMD paths or compilers shows in seconds, long before the
// screenshots. Correctness is the unit tests' business (against the reference
// rules); this only says that every target draws the same bytes.
//
//   checksum_test                     the sweep against the stored values (with
//                                     every vector width the machine has)
//   checksum_test N [M...]            case N alone: what it draws and its hash
//   checksum_test N-M                 the hash of each case from N to M
//   checksum_test --pixels N          case N and its canvas, row by row
//   checksum_test --write FILE        the stored values, written anew (only
//                                     with a change the unit tests explain)
//
// A case's randomness comes from its number alone and every case starts from
// the same state, so a case replays alone exactly as it ran in the sweep.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "base/input.h"
#include "base/simd.h"
#include "canvas/canvas.h"
#include "canvas/coverage.h"
#include "canvas/disc.h"
#include "canvas/rect_draw.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sprite.h"
#include "tests/support/fake_images.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "toy/field.h"
#include "toy/toy.h"
#include "vector/path.h"
#include "vector/shapes.h"

namespace {

// The stored values: the checksum of the sweep, and the low 16 bits of each
// case's hash, four hex digits per case (enough to name the first case that
// differs).
#include "tests/checksum/expected.inc"

const int PRIMITIVE_CASES = 12000;
const int FRAME_CASES = 24;
const int FINGER_CASES = 18;  // after the others, which stay as they were
const int CASES = PRIMITIVE_CASES + FRAME_CASES + FINGER_CASES;

// splitmix64: the same numbers on every target, unlike the distributions of
// the standard libraries.
struct Rng {
    uint64_t state;
    uint32_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (uint32_t)((z ^ (z >> 31)) >> 32);
    }
    int Range(int lo, int hi) { return lo + (int)(Next() % (uint32_t)(hi - lo + 1)); }
    bool Chance(int percent) { return (int)(Next() % 100) < percent; }
    // Colours with the alphas that matter most: none, full, and any.
    Argb Colour() {
        Argb c = Next();
        int a = Range(0, 3);
        if (a == 0) return c & 0x00FFFFFFu;
        if (a == 1) return c | 0xFF000000u;
        return c;
    }
    // Coordinates in steps of a quarter pixel, now and then in 1/256 steps.
    float Coord(int lo, int hi) {
        if (Chance(20)) return (float)Range(lo * 256, hi * 256) / 256.0f;
        return (float)Range(lo * 4, hi * 4) / 4.0f;
    }
};

bool verbose = false;      // each step of a case, as it draws
bool printPixels = false;  // and its canvas afterwards

void Say(const char* format, ...) {
    if (!verbose) return;
    va_list args;
    va_start(args, format);
    printf("  ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
}

const char* ModeName(int mode) {
    static const char* const NAMES[] = {"mode 0", "COPY",    "ALPHA",   "ADD", "SUB",   "MUL",
                                        "AVG",    "AVG_SRC", "AVG_DST", "MAX", "SCREEN"};
    return mode >= 0 && mode <= 10 ? NAMES[mode] : "mode 11";
}

uint32_t HashBytes(uint32_t h, const void* data, size_t bytes) {
    const uint8_t* p = (const uint8_t*)data;
    for (size_t i = 0; i < bytes; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

// The whole canvas, viewport or not: a byte drawn where it should not be
// counts as much as one drawn wrong.
uint32_t HashCanvas(uint32_t h) {
    if (printPixels)
        for (int y = 0; y < canvas.height; y++) {
            printf("  row %3d:", y);
            for (int x = 0; x < canvas.width; x++) printf(" %08X", CanvasPixel(x, y));
            printf("\n");
        }
    h = HashBytes(h, canvas.pixels, (size_t)canvas.width * canvas.height * 4);
    return GuardsIntact() ? h : h ^ 0xDEADu;
}

// ---- the primitives

ViewRect RandomRect(Rng& rng, int margin) {
    ViewRect r;
    r.left = rng.Range(-margin, canvas.viewWidth + margin);
    r.top = rng.Range(-margin, canvas.viewHeight + margin);
    r.right = rng.Chance(5) ? r.left - 1 : r.left + rng.Range(0, 40);
    r.bottom = rng.Chance(5) ? r.top - 1 : r.top + rng.Range(0, 30);
    return r;
}

void DoFill(Rng& rng, int mode) {
    ViewRect r = RandomRect(rng, 8);
    Argb c = rng.Colour();
    Say("FillRectangle (%d, %d)-(%d, %d) %08X %s", r.left, r.top, r.right, r.bottom, c, ModeName(mode));
    FillRectangle(r, c, mode);
}

void DoBlit(Rng& rng, int mode) {
    ViewRect r = RandomRect(rng, 8);
    int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    int pitch = rng.Chance(30) ? -1 : w + rng.Range(0, 5);
    std::vector<Argb> src((size_t)(pitch < 0 ? w : pitch) * h);
    for (Argb& p : src) p = rng.Colour();
    Say("BlitPixels (%d, %d)-(%d, %d) pitch %d %s", r.left, r.top, r.right, r.bottom, pitch, ModeName(mode));
    BlitPixels(r, src.data(), mode, pitch);
}

void DoPath(Rng& rng, int mode) {
    int subpaths = rng.Range(1, 2);
    for (int s = 0; s < subpaths; s++) {
        int n = rng.Range(3, 7);
        float cx = rng.Coord(-4, canvas.viewWidth + 4), cy = rng.Coord(-4, canvas.viewHeight + 4);
        for (int i = 0; i < n; i++) {
            float x = cx + rng.Coord(-24, 24), y = cy + rng.Coord(-24, 24);
            Say("%s (%.8g, %.8g)", i == 0 ? "PathMoveTo" : "PathLineTo", x, y);
            if (i == 0)
                PathMoveTo(x, y);
            else
                PathLineTo(x, y);
        }
    }
    Argb c = rng.Colour();
    Say("PathFill %08X %s", c, ModeName(mode));
    PathFill(c, mode);
}

void DoDisc(Rng& rng, int mode) {
    int x = rng.Range(-12, canvas.viewWidth + 12), y = rng.Range(-12, canvas.viewHeight + 12);
    float r = (float)rng.Range(0, 96) / 8.0f;
    Argb c = rng.Colour();
    Say("DrawDisc (%d, %d) r %.8g %08X %s", x, y, r, c, ModeName(mode));
    DrawDisc(x, y, r, c, mode);
}

void DoDots(Rng& rng, int mode) {
    int w = rng.Range(1, 8), h = rng.Range(1, 8);
    std::vector<Argb> pixels((size_t)w * h);
    for (Argb& p : pixels) p = rng.Colour();
    int x = rng.Range(-16, canvas.viewWidth + 4), y = rng.Range(-16, canvas.viewHeight + 4);
    int size = rng.Range(1, 4), gap = rng.Range(0, 2), shift = rng.Range(0, 3);
    Say("DrawDotMatrix (%d, %d) %dx%d dots %d gap %d shift %d %s", x, y, w, h, size, gap, shift, ModeName(mode));
    DrawDotMatrix(x, y, mode, w, h, pixels.data(), size, gap, shift);
}

void DoRoundedRect(Rng& rng, int mode) {
    float l = rng.Coord(-8, canvas.viewWidth), t = rng.Coord(-8, canvas.viewHeight);
    float r = l + rng.Coord(0, 40), b = t + rng.Coord(0, 30);
    float radius = rng.Coord(0, 10);
    Argb c = rng.Colour();
    Say("FillRoundedRect (%.8g, %.8g)-(%.8g, %.8g) r %.8g %08X %s", l, t, r, b, radius, c, ModeName(mode));
    FillRoundedRect(l, t, r, b, radius, c, mode);
}

const int ANCHORS[] = {
    0, PLACE_RIGHT, PLACE_HCENTER, PLACE_BOTTOM, PLACE_VCENTER, PLACE_CENTRED, PLACE_RIGHT | PLACE_BOTTOM};

void DoSprite(Rng& rng, int mode) {
    int w = rng.Range(1, 24), h = rng.Range(1, 24);
    bool alphaVaries = rng.Chance(50);
    Argb alpha = rng.Colour() & 0xFF000000u;
    std::vector<Argb> pixels((size_t)w * h);
    for (Argb& p : pixels) p = alphaVaries ? rng.Colour() : (rng.Next() & 0x00FFFFFFu) | alpha;
    RegisterFakeImage(L"CHECKSUM_SPRITE", pixels, w, h);
    if (rng.Chance(30)) LoadTint = rng.Next();
    BaseSPR sprite(L"CHECKSUM_SPRITE");
    if (rng.Chance(25)) {
        sprite.dotSize = rng.Range(1, 3);
        sprite.dotGap = rng.Range(0, 2);
    }
    int x = rng.Range(-12, 24), y = rng.Range(-12, 24);
    int flags = mode | ANCHORS[rng.Range(0, 6)];
    int drawMode = rng.Chance(25) ? rng.Range(1, 10) : -1;
    Say("BaseSPR %dx%d%s tint %08X dots %d gap %d, Place (%d, %d) flags %#x, Draw %d (%s)", w, h,
        alphaVaries ? " alpha varies" : "", LoadTint, sprite.dotSize, sprite.dotGap, x, y, flags, drawMode,
        ModeName(mode));
    sprite.Place(x, y, flags);
    sprite.Draw(drawMode);
}

void DoText(Rng& rng, int mode) {
    char text[40];
    int n = rng.Range(1, 38);
    for (int i = 0; i < n; i++) text[i] = rng.Chance(8) ? '\n' : (char)rng.Range(32, 255);
    text[n] = 0;
    BitmapFont font(L"TYPE_EN_RU");
    int x = rng.Range(-20, 20), y = rng.Range(-10, 20);
    int flags =
        mode | ANCHORS[rng.Range(0, 6)] | (rng.Chance(30) ? TEXT_CENTER : 0) | (rng.Chance(30) ? TEXT_RIGHT : 0);
    font.lineSpacing = rng.Range(0, 3);
    font.charSpacing = rng.Range(0, 2);
    if (verbose) {
        printf("  BitmapFont TYPE_EN_RU spacing %d/%d, SetText (%d, %d) flags %#x, bytes", font.lineSpacing,
               font.charSpacing, x, y, flags);
        for (int i = 0; i < n; i++) printf(" %02X", (unsigned char)text[i]);
        printf(", RenderText\n");
    }
    font.SetText(x, y, flags, text);
    font.RenderText();
}

typedef void (*Primitive)(Rng& rng, int mode);
const Primitive PRIMITIVES[] = {DoFill, DoBlit, DoPath, DoDisc, DoDots, DoRoundedRect, DoSprite, DoText};
const int PRIMITIVE_KINDS = sizeof PRIMITIVES / sizeof PRIMITIVES[0];

// The state every case starts from, whatever ran before it.
void ResetState() {
    ResetFakePlatform();
    ClearFakeImages();
    LoadTint = 0xFFFFFFFF;
    ResetCoverageWriters();
    ResetInput();
    touchState = TouchState();
}

// A canvas of up to 64 x 40 pixels of noise, a viewport inside it (or now and
// then reaching out of it), sometimes a row clip; then the case's primitive
// in the mode its number gives, and up to two more of any kind.
uint32_t PrimitiveCase(int number, Rng& rng) {
    int width = 8 * rng.Range(1, 8), height = rng.Range(1, 40);
    MakeTestCanvas(width, height, 0);
    for (int i = 0; i < width * height; i++) canvas.pixels[i] = rng.Next();
    Say("canvas %dx%d", width, height);
    if (rng.Chance(40)) {
        int left = rng.Range(-2, width - 1), top = rng.Range(-2, height - 1);
        int right = rng.Range(left, width + 1), bottom = rng.Range(top, height + 1);
        Say("SetViewport (%d, %d)-(%d, %d)", left, top, right, bottom);
        SetViewport(left, top, right, bottom);
    }
    std::vector<uint8_t> rows(canvas.viewHeight > 0 ? canvas.viewHeight : 1);
    if (rng.Chance(15)) {
        int top = rng.Range(-2, canvas.viewHeight), bottom = rng.Range(top - 1, canvas.viewHeight + 1);
        bool marks = rng.Chance(50);
        for (uint8_t& r : rows) r = (uint8_t)rng.Chance(60);
        Say("SetRowClip %d..%d%s", top, bottom, marks ? ", rows marked" : "");
        SetRowClip(top, bottom, marks ? rows.data() : nullptr);
    }
    int mode = number / PRIMITIVE_KINDS % 11;
    PRIMITIVES[number % PRIMITIVE_KINDS](rng, mode);
    for (int more = rng.Range(0, 4) - 2; more > 0; more--)
        PRIMITIVES[rng.Range(0, PRIMITIVE_KINDS - 1)](rng, rng.Range(0, 11));
    uint32_t h = HashCanvas(2166136261u);
    ReleaseBackBuffer();
    return h;
}

// A few frames of the toy at a small size: the brush crossing, dots, help
// and scheme as drawn; with `fingers`, that many fingers landing, moving and
// lifting among the mouse's presses, each its own brush. The hash covers the
// pixels and the field's masses.
uint32_t FrameCase(Rng& rng, int fingers) {
    FreeRestRecord();
    FreeWaveField();
    waveField = WaveField{};
    delete toyState.helpFont;
    toyState = ToyState{};
    int width = 8 * rng.Range(12, 48), height = rng.Range(64, 300);
    MakeTestCanvas(width, height, 0xFF000000u);
    AllocateWaveField();
    int scheme = rng.Range(0, 2);
    BuildRowColors(COLOR_SCHEMES[scheme].first, COLOR_SCHEMES[scheme].last);
    AllocateRestRecord();
    toyState.helpFont = new BitmapFont(L"TYPE_EN_RU");
    toyState.helpVisible = rng.Chance(40);
    waveField.showDots = rng.Chance(70);
    static const int RADII[] = {7, 11, 17, 25};
    static const float FORCES[] = {0.25f, 0.75f, 1.25f, 2.0f};
    toyState.brushRadius = RADII[rng.Range(0, 3)];
    waveField.brushForce = FORCES[rng.Range(0, 3)];
    int frames = rng.Range(4, 30);
    Say("toy %dx%d, scheme %d, help %d, dots %d, brush %d force %.8g, %d frames, %d fingers", width, height,
        scheme, toyState.helpVisible, waveField.showDots, toyState.brushRadius, waveField.brushForce, frames,
        fingers);
    int down[MAX_TOUCHES] = {};
    for (int f = 0; f < frames; f++) {
        toyState.brushActive = f < frames * 2 / 3;
        inputState.mouseX = rng.Range(-10, width + 10);
        inputState.mouseY = rng.Range(-10, height + 10);
        // Now and then a finger lands and lifts within the frame.
        for (int k = 0; k < fingers; k++) {
            int x = rng.Range(-10, width + 10), y = rng.Range(-10, height + 10);
            TouchPhase phase = !down[k] ? TOUCH_DOWN : rng.Chance(20) ? TOUCH_UP : TOUCH_MOVE;
            if (!down[k] && !rng.Chance(50)) continue;
            static const char* const PHASES[] = {"lands", "moves", "lifts"};
            Say("frame %d: finger %d %s (%d, %d)", f, k, PHASES[phase], x, y);
            InputTouch(1000 + k, phase, x, y);
            down[k] = phase != TOUCH_UP;
            if (phase == TOUCH_DOWN && rng.Chance(15)) {
                InputTouch(1000 + k, TOUCH_UP, x, y);
                down[k] = 0;
            }
        }
        ToyFrame();
    }
    uint32_t h = HashCanvas(2166136261u);
    int masses = waveField.rows * waveField.columns;
    if (masses > 0) {
        h = HashBytes(h, waveField.heights, (size_t)masses * sizeof(float));
        h = HashBytes(h, waveField.velocities, (size_t)masses * sizeof(float));
    }
    FreeRestRecord();
    FreeWaveField();
    delete toyState.helpFont;
    toyState = ToyState{};
    ReleaseBackBuffer();
    return h;
}

uint32_t RunCase(int number) {
    ResetState();
    Rng rng = {0x5EED0000ull + (uint64_t)number * 0x100000001B3ull};
    uint32_t h = number < PRIMITIVE_CASES                 ? PrimitiveCase(number, rng)
                 : number < PRIMITIVE_CASES + FRAME_CASES ? FrameCase(rng, 0)
                                                          : FrameCase(rng, 2 + number % 9);
    // Mixed, so that the low 16 bits stored per case depend on every byte.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

uint32_t Fold(const std::vector<uint32_t>& hashes) {
    return HashBytes(2166136261u, hashes.data(), hashes.size() * sizeof(uint32_t));
}

int StoredCase(int number) {
    if (number >= (int)(sizeof STORED_CASES - 1) / 4) return -1;
    char digits[5] = {0};
    memcpy(digits, STORED_CASES + 4 * number, 4);
    return (int)strtol(digits, nullptr, 16);
}

int Sweep() {
    std::vector<uint32_t> hashes(CASES);
    for (int n = 0; n < CASES; n++) hashes[n] = RunCase(n);
    uint32_t sum = Fold(hashes);
    printf("checksum %08X over %d cases (%d primitive cases, %d toy frames, %d with fingers)\n", sum, CASES,
           PRIMITIVE_CASES, FRAME_CASES, FINGER_CASES);
    // Each case depends on its number alone: a few replayed out of order give
    // the same hashes.
    const int REPLAYED[] = {CASES - 1, PRIMITIVE_CASES / 2 + 3, 5, 0};
    for (int n : REPLAYED)
        if (RunCase(n) != hashes[n]) {
            printf("FAILED: case %d gives another hash when replayed alone: it depends on the cases before it\n",
                   n);
            return 1;
        }
    if (sum == STORED_CHECKSUM) {
        printf("as stored: every target draws these bytes\n");
        return 0;
    }
    printf("FAILED: the stored checksum is %08X\n", STORED_CHECKSUM);
    for (int n = 0; n < CASES; n++)
        if ((int)(hashes[n] & 0xFFFF) != StoredCase(n)) {
            printf("first differing case: %d (hash %08X, stored ....%04X); replay it with: checksum_test %d\n", n,
                   hashes[n], StoredCase(n), n);
            return 1;
        }
    printf("no case's stored bits differ; compare the targets with: checksum_test 0-%d\n", CASES - 1);
    return 1;
}

int Write(const char* path) {
    std::vector<uint32_t> hashes(CASES);
    for (int n = 0; n < CASES; n++) hashes[n] = RunCase(n);
    FILE* f = fopen(path, "w");
    if (!f) {
        fprintf(stderr, "checksum_test: cannot write %s\n", path);
        return 1;
    }
    fprintf(f, "// Written by checksum_test --write; see checksum_test.cpp.\n");
    fprintf(f, "const uint32_t STORED_CHECKSUM = 0x%08Xu;\n", Fold(hashes));
    fprintf(f, "const char STORED_CASES[] =");
    for (int n = 0; n < CASES; n++)
        fprintf(f, "%s%04X%s", n % 32 ? "" : "\n    \"", hashes[n] & 0xFFFF,
                n % 32 == 31 || n == CASES - 1 ? "\"" : "");
    fprintf(f, ";\n");
    fclose(f);
    printf("checksum %08X written to %s\n", Fold(hashes), path);
    return 0;
}

}  // namespace

// The sweep through the 128-bit loops, then again through the 256-bit ones
// where the build and the processor have them: the same stored value.
int SweepEveryWidth() {
    AllowWideVectors(0);
    int status = Sweep();
    AllowWideVectors(1);
    if (status || !WideVectors()) return status;
    printf("again with the 256-bit loops:\n");
    return Sweep();
}

int main(int argc, char** argv) {
    if (argc == 1) return SweepEveryWidth();
    int status = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (!strcmp(a, "--write") && i + 1 < argc) return Write(argv[++i]);
        if (!strcmp(a, "--pixels")) {
            printPixels = true;
            continue;
        }
        char* end = nullptr;
        long first = strtol(a, &end, 10), last = first;
        if (end && *end == '-') last = strtol(end + 1, &end, 10);
        if (end == a || *end || first < 0 || last < first || last >= CASES) {
            fprintf(stderr, "usage: %s [--pixels] [N | N-M]... | --write FILE   (cases 0 to %d)\n", argv[0],
                    CASES - 1);
            return 2;
        }
        for (long n = first; n <= last; n++) {
            verbose = first == last;
            if (verbose) printf("case %ld:\n", n);
            uint32_t h = RunCase((int)n);
            int stored = StoredCase((int)n);
            printf("case %ld: hash %08X%s\n", n, h,
                   stored < 0                    ? ""
                   : (int)(h & 0xFFFF) == stored ? " (as stored)"
                                                 : " (NOT as stored)");
            if (stored >= 0 && (int)(h & 0xFFFF) != stored) status = 1;
        }
    }
    return status;
}
