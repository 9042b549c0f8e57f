// Whole frames of the toy against the same frames drawn by the rules
// (frame_reference.h): the frame leaves out the parts of bands that later
// bands overwrite exactly, darkens only what can still show, and skips a
// picture at rest; none of it may change a byte of any frame.
#include <math.h>
#include <string.h>
#include <random>
#include <vector>
#include "base/pacer.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_canvas.h"
#include "tests/toy/frame_reference.h"

namespace {

class WholeFrame : public ToyTest {
protected:
    void TearDown() override {
        FreeRestRecord();
        ToyTest::TearDown();
    }
};

// Noise over the whole canvas, inside and outside the viewport, so that any
// pixel darkened or drawn where the rules would not (or not where they would)
// shows at once.
void FillWithNoise(unsigned seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < canvas.width * canvas.height; i++) canvas.pixels[i] = rng();
}

int Differences(const std::vector<Argb>& a, const std::vector<Argb>& b, int width, int* firstX, int* firstY) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i] && n++ == 0) {
            *firstX = (int)(i % width);
            *firstY = (int)(i / width);
        }
    return n;
}

// The states a frame can be drawn in. Each scene is played for a number of
// frames with the brush sweeping across (strong waves that cross the rows),
// then ringing on its own; chosen frames start from noise and are compared.
struct Scene {
    const char* name;
    int width, height;
    ViewRect viewport;  // left = -1: the whole canvas
    int help, dots, scheme, radius;
    float force;
    int push;  // PUSH_WILD or PUSH_LOW: strings set far from rest on a compared frame
};

enum { PUSH_NONE, PUSH_WILD, PUSH_LOW };

const Scene SCENES[] = {
    {"1024x768 help", 1024, 768, {-1, 0, 0, 0}, 1, 1, 0, 25, 2.0f, 0},
    {"1920x1080", 1920, 1080, {-1, 0, 0, 0}, 0, 1, 2, 17, 1.25f, 0},
    {"800x600 no dots", 800, 600, {-1, 0, 0, 0}, 0, 0, 1, 11, 2.0f, 0},
    {"viewport 613 wide", 640, 480, {5, 3, 617, 470}, 1, 1, 0, 17, 2.0f, 0},
    {"viewport 3 wide", 64, 300, {10, 0, 12, 299}, 0, 1, 0, 7, 2.0f, 0},
    {"320x200 wild", 320, 200, {-1, 0, 0, 0}, 1, 1, 1, 11, 2.0f, PUSH_WILD},
    {"800x720 wild", 800, 720, {-1, 0, 0, 0}, 0, 1, 1, 11, 2.0f, PUSH_WILD},
    {"640x480 held low", 640, 480, {-1, 0, 0, 0}, 1, 1, 2, 17, 2.0f, PUSH_LOW},
    {"one string", 96, 64, {-1, 0, 0, 0}, 1, 1, 0, 7, 2.0f, 0},
    {"no strings", 64, 40, {-1, 0, 0, 0}, 1, 1, 0, 7, 2.0f, 0},
    {"no colours", 200, 300, {-1, 0, 0, 0}, 0, 1, 0, 7, 2.0f, 0},
};

void SetUpScene(const Scene& s) {
    ResetToyState();
    MakeTestCanvas(s.width, s.height, 0xFF000000u);
    if (s.viewport.left >= 0) SetViewport(s.viewport.left, s.viewport.top, s.viewport.right, s.viewport.bottom);
    AllocateWaveField();
    if (!strcmp(s.name, "no colours")) {
        FreeWaveField();  // as after the field's allocation failed
        waveField.rows = waveField.columns = 0;
    } else {
        BuildRowColors(COLOR_SCHEMES[s.scheme].first, COLOR_SCHEMES[s.scheme].last);
    }
    toyState.helpVisible = s.help;
    waveField.showDots = s.dots;
    waveField.brushForce = s.force;
    toyState.brushRadius = s.radius;
}

void Push(int how) {
    WaveField& f = waveField;
    if (f.rows < 4) return;
    for (int c = 0; c < f.columns; c++) {
        if (how == PUSH_WILD) {
            f.heights[1 * f.columns + c] = 3000.0f;                 // 21000 pixels up, past the plain range
            f.heights[2 * f.columns + c] = c % 2 ? -40.0f : 40.0f;  // a zigzag of 560 pixels, held at -178
            f.heights[3 * f.columns + c] = -1.0e6f;                 // far below, held at -178
        } else {
            // Every second string held at its lowest, its wave on the half-covered
            // bottom row of the band above; the others a little up, in steps.
            for (int r = 0; r < f.rows; r++)
                f.heights[r * f.columns + c] = r % 2 ? -30.0f : (float)((c / 9) % 4);
        }
    }
}

// Where the brush is on frame n: across the screen, then away (released).
void MoveBrush(const Scene& s, int frame, int frames) {
    toyState.brushActive = frame < frames / 2;
    inputState.mouseX = s.width * frame / (frames / 2 + 1);
    inputState.mouseY = s.height / 2 + (frame % 7) * 9;
}

TEST_F(WholeFrame, FramesEqualTheRulesInEveryScene) {
    for (const Scene& s : SCENES) {
        SetUpScene(s);
        const int frames = s.width >= 1920 ? 24 : 40;
        int compared = 0;
        for (int frame = 0; frame < frames; frame++) {
            MoveBrush(s, frame, frames);
            if (s.push && frame == frames / 2 + 3) Push(s.push);
            if (frame % 4 != 3) {
                ToyFrame();
                continue;
            }
            FillWithNoise(frame * 7919u + (unsigned)s.width);
            FrameState before = SaveFrameState();
            ToyFrame();
            FrameState drawn = SaveFrameState();
            RestoreFrameState(before);
            RulesFrame();
            FrameState rules = SaveFrameState();
            int x = 0, y = 0;
            int wrong = Differences(drawn.pixels, rules.pixels, canvas.width, &x, &y);
            ASSERT_EQ(wrong, 0) << s.name << ", frame " << frame << ": first at canvas (" << x << ", " << y << ")";
            ASSERT_TRUE(drawn.heights == rules.heights && drawn.velocities == rules.velocities) << s.name;
            compared++;
        }
        EXPECT_EQ(compared, frames / 4) << s.name;
        EXPECT_TRUE(GuardsIntact()) << s.name;
    }
}

// Frames with the rest record, which skip a picture certain to stand, against
// frames drawn every time by the rules, from the same noise: the canvas must
// agree after every frame, through rest, a new touch, rest again, and changes
// of help, dots and colours while at rest. A touched field takes a thousand
// frames or so until its masses no longer move any drawn value.
TEST_F(WholeFrame, SkippedFramesShowWhatDrawnFramesShow) {
    const Scene scenes[] = {
        {"160x128", 160, 128, {-1, 0, 0, 0}, 0, 1, 0, 11, 2.0f, 0},
        {"help on 232x288", 232, 288, {-1, 0, 0, 0}, 1, 1, 1, 7, 1.25f, 0},
        {"viewport 613 wide", 640, 160, {5, 3, 617, 150}, 0, 0, 2, 17, 0.75f, 0},
        {"no strings", 64, 40, {-1, 0, 0, 0}, 1, 1, 0, 7, 2.0f, 0},
        {"beside the strings", 64, 400, {0, 0, 60, 399}, 0, 1, 0, 7, 2.0f, 0},
    };
    enum { UNTOUCHED, TOUCH, TOUCH_AGAIN, HELP, DOTS, COLOURS, PHASES };
    for (const Scene& s : scenes) {
        SetUpScene(s);
        // The first scene rings down at the toy's own damping; the others
        // come to rest sooner, which the rules follow just the same.
        if (&s != &scenes[0]) waveField.damping = 0.85f;
        FillWithNoise(12345u);
        AllocateRestRecord();
        FrameState skipping = SaveFrameState(), rules = skipping;
        const int REST_RUN = 50;  // skipped frames in a row that count as rest
        for (int phase = 0; phase < PHASES; phase++) {
            int frame = 0, skippedInARow = 0, drawnAfterChange = 0;
            for (; skippedInARow < REST_RUN; frame++) {
                ASSERT_LT(frame, 2500) << s.name << ": no rest in phase " << phase;
                toyState.brushActive = (phase == TOUCH || phase == TOUCH_AGAIN) && frame < 8 && waveField.rows > 0;
                inputState.mouseX = s.width / 3 + frame % 5;
                inputState.mouseY = s.height / 2;
                if (frame == 0 && phase == HELP) toyState.helpVisible = !toyState.helpVisible;
                if (frame == 0 && phase == DOTS) waveField.showDots = !waveField.showDots;
                if (frame == 0 && phase == COLOURS && waveField.rowColors)
                    BuildRowColors(COLOR_SCHEMES[(s.scheme + 1) % 3].first, COLOR_SCHEMES[(s.scheme + 1) % 3].last);
                RestoreFrameState(skipping);
                ToyFrame();
                int drew = !canvasUnchanged;
                canvasUnchanged = 0;  // as the frame's PresentFrame would
                skipping = SaveFrameState();
                RestoreFrameState(rules);
                RulesFrame();
                rules = SaveFrameState();
                int x = 0, y = 0;
                ASSERT_EQ(Differences(skipping.pixels, rules.pixels, canvas.width, &x, &y), 0)
                    << s.name << ", phase " << phase << ", frame " << frame << (drew ? " drawn" : " skipped")
                    << ": first at (" << x << ", " << y << ")";
                skippedInARow = drew ? 0 : skippedInARow + 1;
                if (drew && skippedInARow == 0 && drawnAfterChange == frame) drawnAfterChange++;
            }
            // A change is drawn, and so is the frame after it, whose canvas is
            // compared with the change's before anything is skipped.
            if (waveField.rows > 0 || (phase != TOUCH && phase != TOUCH_AGAIN)) {  // no strings: touches change nothing
                EXPECT_GE(drawnAfterChange, 2) << s.name << ", phase " << phase;
            }
        }
        EXPECT_TRUE(GuardsIntact()) << s.name;
        FreeRestRecord();
    }
}

// What the window shows: a picture that only PresentFrame's copies change,
// against the canvas after every frame. A frame copies only the rows that may
// have changed (those of the strings that moved, this frame's and the last
// frame's, and those where a showing pixel changed), so any row left out
// wrongly shows here, in every scene and through touches, pushes, help, dots
// and colours.
std::vector<Argb> window;
int64_t rowsCopied;

void CopyToWindow(int x, int y, int width, int height) {
    for (int j = y; j < y + height; j++)
        for (int i = x; i < x + width; i++) window[(size_t)j * canvas.width + i] = CanvasPixel(i, j);
    rowsCopied += height;
}

TEST_F(WholeFrame, WindowShowsEveryFrameThoughOnlyChangedRowsAreCopied) {
    for (const Scene& s : SCENES) {
        SetUpScene(s);
        FillWithNoise(4242u + (unsigned)s.height);
        AllocateRestRecord();
        framePacer.enabled = 0;
        // The window holds the canvas as it was (the intro's last picture).
        window.assign((size_t)canvas.width * canvas.height, 0);
        CopyToWindow(0, 0, canvas.width, canvas.height);
        fakePlatform.onBlit = CopyToWindow;
        rowsCopied = 0;
        const int frames = 120;
        const CanvasViewport v = canvas.viewport;
        for (int frame = 0; frame < frames; frame++) {
            MoveBrush(s, frame, 60);
            if (s.push && frame == 33) Push(s.push);
            if (frame == 70 || frame == 75) toyState.helpVisible = !toyState.helpVisible;
            if (frame == 85) waveField.showDots = !waveField.showDots;
            if (frame == 95 && waveField.rowColors)
                BuildRowColors(COLOR_SCHEMES[(s.scheme + 1) % 3].first, COLOR_SCHEMES[(s.scheme + 1) % 3].last);
            ToyFrame();
            PresentFrame();
            for (int y = v.top; y <= v.bottom; y++)
                for (int x = v.left; x <= v.right; x++)
                    ASSERT_EQ(window[(size_t)y * canvas.width + x], CanvasPixel(x, y))
                        << s.name << ", frame " << frame << ": at (" << x << ", " << y << ")";
        }
        // The rows were told apart, not copied whole every frame.
        if (waveField.rows > 1) {
            EXPECT_LT(rowsCopied, (int64_t)frames * canvas.viewHeight) << s.name;
        }
        fakePlatform.onBlit = nullptr;
        FreeRestRecord();
    }
}

// The field's steps skipped at rest against the same frames with every step
// run: the pictures and the masses must agree after every frame, through an
// untouched start, touches, brush changes and ringing. Without damping a
// field rests two steps on wherever it stands, so in the second case, frozen
// after each touch, steps are skipped with the strings pushed too.
TEST_F(WholeFrame, FramesWithStepsSkippedEqualFramesWithEveryStep) {
    struct Case { const char* name; int freeze; } cases[] = {{"damped", 0}, {"frozen after touches", 1}};
    for (const Case& k : cases) {
        std::vector<FrameState> frames[2];
        int skipped[2] = {0, 0}, skippedAfterTouch = 0;
        for (int run = 0; run < 2; run++) {
            SetUpScene({"200x160", 200, 160, {-1, 0, 0, 0}, 1, 1, 0, 11, 2.0f, 0});
            FillWithNoise(777u);
            AllocateRestRecord();
            for (int frame = 0; frame < 110; frame++) {
                toyState.brushActive = (frame >= 20 && frame < 28) || (frame >= 70 && frame < 74);
                if (frame == 70) waveField.brushForce = 0.25f;
                if (k.freeze && (frame == 40 || frame == 85)) waveField.damping = 0.0f;
                if (frame == 70) waveField.damping = 0.97f;
                inputState.mouseX = 40 + 3 * frame;
                inputState.mouseY = 80;
                if (run == 1) waveField.stepAtRest = 0;  // every step run
                ToyFrame();
                canvasUnchanged = 0;
                skipped[run] += waveField.stepSkipped;
                if (frame >= 20) skippedAfterTouch += run == 0 && waveField.stepSkipped;
                frames[run].push_back(SaveFrameState());
            }
            FreeRestRecord();
        }
        EXPECT_GT(skipped[0], 10) << k.name;
        EXPECT_EQ(skipped[1], 0) << k.name;
        if (k.freeze) {
            EXPECT_GT(skippedAfterTouch, 10) << k.name;
        }
        for (size_t i = 0; i < frames[0].size(); i++) {
            int x = 0, y = 0;
            ASSERT_EQ(Differences(frames[0][i].pixels, frames[1][i].pixels, canvas.width, &x, &y), 0)
                << k.name << ", frame " << i << ": first at (" << x << ", " << y << ")";
            ASSERT_TRUE(frames[0][i].heights == frames[1][i].heights) << k.name << ", frame " << i;
            ASSERT_TRUE(frames[0][i].velocities == frames[1][i].velocities) << k.name << ", frame " << i;
        }
    }
}

}  // namespace
