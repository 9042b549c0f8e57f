// The toy's brushes: the mouse's and one per finger, pushed in the order the
// fingers landed. One brush, mouse or finger, gives the field of the one
// brush bit for bit; several give the same frames every time.
#include <string.h>
#include <functional>
#include <vector>
#include "tests/toy/toy_fixture.h"

namespace {

struct Masses {
    std::vector<float> heights, velocities;
    bool operator==(const Masses& o) const {
        return heights.size() == o.heights.size() &&
               !memcmp(heights.data(), o.heights.data(), heights.size() * sizeof(float)) &&
               !memcmp(velocities.data(), o.velocities.data(), velocities.size() * sizeof(float));
    }
};

Masses Save() {
    const size_t n = (size_t)waveField.rows * waveField.columns;
    return {std::vector<float>(waveField.heights, waveField.heights + n),
            std::vector<float>(waveField.velocities, waveField.velocities + n)};
}

class Brushes : public ToyTest {
protected:
    void TearDown() override {
        toyOptions.keepShortPresses = 0;
        ToyTest::TearDown();
    }
    // `frames` frames of the toy on a new field, `events` run before each;
    // the masses after them, and the canvas.
    Masses Play(int frames, const std::function<void(int)>& events, std::vector<Argb>* pixels = nullptr) {
        ResetToyState();
        MakeField(400, 300);
        BuildRowColors(COLOR_SCHEMES[0].first, COLOR_SCHEMES[0].last);
        for (int f = 0; f < frames; f++) {
            events(f);
            ToyFrame();
        }
        if (pixels) pixels->assign(canvas.pixels, canvas.pixels + canvas.width * canvas.height);
        return Save();
    }
    // The same frames from the field's own operations: brushes[f] pushed in
    // their order, then the step.
    Masses ByTheField(const std::vector<std::vector<BrushPoint>>& brushes) {
        ResetToyState();
        MakeField(400, 300);
        for (const std::vector<BrushPoint>& frame : brushes) {
            for (const BrushPoint& p : frame) ApplyBrush(p.x, p.y, toyState.brushRadius);
            StepField();
        }
        return Save();
    }
};

BrushPoint Along(int frame) { return {30 + 11 * frame, 120 + (frame % 5) * 13}; }

TEST_F(Brushes, OneFingerGivesTheMouseBrushBitForBit) {
    const int FRAMES = 30;
    std::vector<Argb> byMouse, byFinger;
    Masses mouse = Play(FRAMES, [](int f) {
        toyState.brushActive = f < 20;
        inputState.mouseX = Along(f).x, inputState.mouseY = Along(f).y;
    }, &byMouse);
    Masses finger = Play(FRAMES, [](int f) {
        // Lifted before its last frame: it brushes there once more.
        if (f < 20) InputTouch(5, f == 0 ? TOUCH_DOWN : f < 19 ? TOUCH_MOVE : TOUCH_UP, Along(f).x, Along(f).y);
    }, &byFinger);
    EXPECT_TRUE(mouse == finger);
    EXPECT_TRUE(byMouse == byFinger);
    // And ApplyBrushes with one brush is ApplyBrush.
    std::vector<std::vector<BrushPoint>> path(FRAMES);
    for (int f = 0; f < 20; f++) path[f] = {Along(f)};
    EXPECT_TRUE(ByTheField(path) == mouse);
    ResetToyState();
    MakeField(400, 300);
    BrushPoint p = Along(3);
    ApplyBrushes(&p, 1, 17);
    Masses one = Save();
    ResetToyState();
    MakeField(400, 300);
    ApplyBrush(p.x, p.y, 17);
    EXPECT_TRUE(Save() == one);
}

// Two brushes that overlap, where the velocities were not at rest: the order
// of the additions shows in the bits, and it is the order the fingers landed.
TEST_F(Brushes, OverlappingBrushesPushInTheOrderTheFingersLanded) {
    const BrushPoint A = {160, 150}, B = {200, 158};
    auto fingers = [&](char first) {
        return [=](int f) {
            if (f == 0) {
                for (int i = 0; i < waveField.rows * waveField.columns; i++)
                    waveField.velocities[i] = 0.1f * (float)(i % 7) + 0.013f;
                InputTouch(first, TOUCH_DOWN, first == 'A' ? A.x : B.x, first == 'A' ? A.y : B.y);
                InputTouch('A' + 'B' - first, TOUCH_DOWN, first == 'A' ? B.x : A.x, first == 'A' ? B.y : A.y);
            }
        };
    };
    Masses aFirst = Play(1, fingers('A')), bFirst = Play(1, fingers('B'));
    EXPECT_FALSE(aFirst == bFirst) << "the order should show in the bits";
    auto fieldOrder = [&](BrushPoint p, BrushPoint q) {
        ResetToyState();
        MakeField(400, 300);
        for (int i = 0; i < waveField.rows * waveField.columns; i++)
            waveField.velocities[i] = 0.1f * (float)(i % 7) + 0.013f;
        ApplyBrush(p.x, p.y, 17);
        ApplyBrush(q.x, q.y, 17);
        StepField();
        return Save();
    };
    EXPECT_TRUE(aFirst == fieldOrder(A, B));
    EXPECT_TRUE(bFirst == fieldOrder(B, A));
}

// Two and ten fingers landing, moving and lifting (and the mouse with them):
// the same frames twice, and each frame what the field's operations give with
// the brushes in the order of their arrival.
TEST_F(Brushes, TwoAndTenFingersGiveTheSameFramesEveryTime) {
    for (int fingers : {2, 10}) {
        const int FRAMES = 40;
        // Finger k lands at frame 2k, moves, and lifts at frame 20 + 3k.
        auto at = [](int k, int f) { return BrushPoint{(37 * k + 9 * f) % 400, 40 + (23 * k + 5 * f) % 240}; };
        auto events = [&](int f) {
            toyState.brushActive = f >= 15 && f < 20;  // with ten fingers: one brush too many
            inputState.mouseX = 200, inputState.mouseY = 100;
            for (int k = 0; k < fingers; k++) {
                const BrushPoint p = at(k, f);
                if (f == 2 * k) InputTouch(100 + k, TOUCH_DOWN, p.x, p.y);
                else if (f > 2 * k && f < 20 + 3 * k) InputTouch(100 + k, TOUCH_MOVE, p.x, p.y);
                else if (f == 20 + 3 * k) InputTouch(100 + k, TOUCH_UP, p.x, p.y);
            }
        };
        std::vector<Argb> first, second;
        Masses once = Play(FRAMES, events, &first), again = Play(FRAMES, events, &second);
        EXPECT_TRUE(once == again) << fingers;
        EXPECT_TRUE(first == second) << fingers;
        std::vector<std::vector<BrushPoint>> brushes(FRAMES);
        for (int f = 0; f < FRAMES; f++) {
            if (f >= 15 && f < 20) brushes[f].push_back({200, 100});
            for (int k = 0; k < fingers; k++)
                if (f >= 2 * k && f <= 20 + 3 * k && brushes[f].size() < MAX_BRUSHES) brushes[f].push_back(at(k, f));
        }
        EXPECT_TRUE(ByTheField(brushes) == once) << fingers;
    }
}

TEST_F(Brushes, TheSecondFingerGoesOnPushingAfterTheFirstLifts) {
    const BrushPoint A = {100, 150}, B = {300, 150};
    Masses played = Play(12, [&](int f) {
        if (f == 0) InputTouch(1, TOUCH_DOWN, A.x, A.y);
        if (f == 2) InputTouch(2, TOUCH_DOWN, B.x, B.y);
        if (f == 5) InputTouch(1, TOUCH_UP, A.x, A.y);
    });
    std::vector<std::vector<BrushPoint>> brushes(12);
    for (int f = 0; f < 12; f++) {
        if (f <= 5) brushes[f].push_back(A);
        if (f >= 2) brushes[f].push_back(B);
    }
    EXPECT_TRUE(ByTheField(brushes) == played);
}

// A press and release between two frames: a finger's brushes once, and so does
// the mouse's where the front end keeps short presses; the Windows program's
// rules lose it.
TEST_F(Brushes, APressWithinOneFrameBrushesOnceWhereShortPressesAreKept) {
    const BrushPoint P = {200, 150};
    struct Case {
        const char* what;
        int keep;
        std::function<void()> tap;
        int brushes;
    } cases[] = {
        {"finger", 0, [&] { InputTouch(3, TOUCH_DOWN, P.x, P.y), InputTouch(3, TOUCH_UP, P.x, P.y); }, 1},
        {"mouse, short presses kept", 1, [&] { InputPointerMove(P.x, P.y), OnLeftButtonDown(), OnLeftButtonUp(); }, 1},
        {"mouse, by the rules", 0, [&] { InputPointerMove(P.x, P.y), OnLeftButtonDown(), OnLeftButtonUp(); }, 0},
    };
    for (const Case& c : cases) {
        toyOptions.keepShortPresses = c.keep;
        Masses played = Play(6, [&](int f) {
            if (f == 1) c.tap();
        });
        std::vector<std::vector<BrushPoint>> brushes(6);
        if (c.brushes) brushes[1] = {P};
        EXPECT_TRUE(ByTheField(brushes) == played) << c.what;
    }
}

}  // namespace
