// The autopilot: the same seed gives the same path frame by frame, another
// seed another; it stays inside the viewport, presses and lifts the brush in
// turns, and a real press lifts the brush for good.
#include "toy/autopilot.h"
#include <vector>
#include "base/hooks.h"
#include "tests/toy/toy_fixture.h"

namespace {

struct Step {
    int x, y, pressed;
    bool operator==(const Step& o) const { return x == o.x && y == o.y && pressed == o.pressed; }
};

std::vector<Step> Path(uint32_t seed, int frames) {
    AutopilotStart(seed);
    std::vector<Step> path;
    for (int i = 0; i < frames; i++) {
        AutopilotStep();
        path.push_back({inputState.mouseX, inputState.mouseY, toyState.brushActive});
    }
    return path;
}

class AutopilotTest : public ToyTest {};

TEST_F(AutopilotTest, SameSeedSamePathOtherSeedOtherPath) {
    MakeField(640, 480);
    std::vector<Step> a = Path(7, 900), b = Path(7, 900), c = Path(8, 900);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST_F(AutopilotTest, WandersSmoothlyInsideTheViewportPressingAndLifting) {
    for (int size : {64, 1024}) {
        MakeField(size, size * 3 / 4);
        std::vector<Step> path = Path(12345, 3000);
        int presses = 0, minX = size, maxX = 0, minY = size, maxY = 0;
        for (size_t i = 0; i < path.size(); i++) {
            const Step& s = path[i];
            ASSERT_TRUE(s.x >= 0 && s.x < canvas.viewWidth && s.y >= 0 && s.y < canvas.viewHeight)
                << "frame " << i << " at " << s.x << ", " << s.y;
            if (i > 0) {
                // No jumps: at most the step limit either way (and a pixel of truncation).
                EXPECT_LE(abs(s.x - path[i - 1].x), 15) << "frame " << i;
                EXPECT_LE(abs(s.y - path[i - 1].y), 15) << "frame " << i;
                presses += s.pressed && !path[i - 1].pressed;
            }
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
        // 3000 frames hold some twenty presses, and the path covers most of the field.
        EXPECT_GE(presses, 10) << size;
        EXPECT_GT(maxX - minX, canvas.viewWidth / 2) << size;
        EXPECT_GT(maxY - minY, canvas.viewHeight / 2) << size;
    }
}

TEST_F(AutopilotTest, ARealPressLiftsTheBrushForGood) {
    MakeField(640, 480);
    AutopilotStart(3);
    int frame = 0;
    while (!toyState.brushActive && frame++ < 1000) AutopilotStep();
    ASSERT_EQ(toyState.brushActive, 1);
    AutopilotStop();
    EXPECT_EQ(toyState.brushActive, 0);
    inputState.mouseX = 11, inputState.mouseY = 22;
    for (int i = 0; i < 500; i++) AutopilotStep();
    // The pointer and the brush are the user's again.
    EXPECT_EQ(toyState.brushActive, 0);
    EXPECT_EQ(inputState.mouseX, 11);
    EXPECT_EQ(inputState.mouseY, 22);
}

// The toy's own hooks, as its registration sets them, hand the brush back at
// a press that a front end passes on; a move or a release does not.
TEST_F(AutopilotTest, TheToysHooksStopItAtARealPress) {
    const AppHooks saved = appHooks;
    RegisterToy();
    struct Case {
        const char* what;
        void (*press)();
        int stops;
    } cases[] = {
        {"move", [] { InputPointerMove(3, 4); }, 0},
        {"key up", [] { InputKey('A', 0, 0); }, 0},
        {"Alt+Tab", [] { InputKey(9, 1, 1); }, 0},
        {"key down", [] { InputKey('A', 1, 0); }, 1},
        {"left button", [] { InputButton(BUTTON_LEFT, 1); }, 1},
        {"middle button", [] { InputButton(BUTTON_MIDDLE, 1); }, 1},
        {"right button", [] { InputButton(BUTTON_RIGHT, 1); }, 1},
    };
    for (const Case& c : cases) {
        MakeField(640, 480);
        AutopilotStart(3);
        int frame = 0;
        while (!toyState.brushActive && frame++ < 1000) AutopilotStep();
        c.press();
        inputState.mouseX = 11;
        for (int i = 0; i < 200; i++) AutopilotStep();
        EXPECT_EQ(inputState.mouseX == 11, c.stops == 1) << c.what;
    }
    appHooks = saved;
}

TEST_F(AutopilotTest, NothingHappensWithoutStartOrField) {
    MakeField(640, 480);
    inputState.mouseX = 5;  // a reset keeps the position
    AutopilotStop();
    AutopilotStep();
    EXPECT_EQ(toyState.brushActive, 0);
    EXPECT_EQ(inputState.mouseX, 5);
    MakeTestCanvas(8, 8, 0);
    SetViewport(100, 100, 200, 200);  // wholly off the canvas: empty
    AutopilotStart(1);
    AutopilotStep();
    EXPECT_EQ(toyState.brushActive, 0);
}

}  // namespace
