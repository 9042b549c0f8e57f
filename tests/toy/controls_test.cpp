/*
 * Drives ToyControls with recorded key events and checks the toy, field and input state it leaves.
 * Keys act when released, and a pass runs only after a key event or when forced; it then rebuilds
 * the row colours and resets the input. The tests therefore record first, call ToyControls next
 * and read the results last.
 */
#include <vector>
#include "tests/toy/toy_fixture.h"

class ControlsTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        MakeField(1024, 768);
    }
    // One frame's keyboard: the keys go down (a pass in between sees only
    // that), then come up, then the frame's controls pass runs.
    void Frame(const std::vector<int>& keys) {
        // The keys of one frame are all down before the first pass and all up before the second,
        // so the second pass sees their releases together.
        for (int k : keys) RecordKeyDown((uintptr_t)k);
        ToyControls(0);
        for (int k : keys) RecordKeyUp((uintptr_t)k);
        ToyControls(0);
    }
};

TEST_F(ControlsTest, KeysActOnRelease) {
    // The outer vector holds successive frames, the inner one the keys released in the same frame.
    // Enter moves the scheme one on and quote one back, among three: quote from 0 gives 2, and
    // both together cancel out. Of several radius or force keys in one frame the larger value
    // wins, whatever their order: 1 with 4 gives 25 either way.
    struct Case {
        const char* name;
        std::vector<std::vector<int>> frames;
        int scheme, dots, radius;
        float force;
        int help, exit;
    } cases[] = {
        {"nothing", {}, 0, 1, 17, 0.75f, 0, 0},
        {"Enter", {{13}}, 1, 1, 17, 0.75f, 0, 0},
        {"Enter three times", {{13}, {13}, {13}}, 0, 1, 17, 0.75f, 0, 0},
        {"quote", {{222}}, 2, 1, 17, 0.75f, 0, 0},
        {"quote after Enter", {{13}, {222}}, 0, 1, 17, 0.75f, 0, 0},
        {"Enter and quote together", {{13, 222}}, 0, 1, 17, 0.75f, 0, 0},
        {"Space", {{32}}, 0, 0, 17, 0.75f, 0, 0},
        {"Space twice", {{32}, {32}}, 0, 1, 17, 0.75f, 0, 0},
        {"2", {{'2'}}, 0, 1, 11, 0.75f, 0, 0},
        {"1 with 4", {{'1', '4'}}, 0, 1, 25, 0.75f, 0, 0},
        {"4 with 1", {{'4', '1'}}, 0, 1, 25, 0.75f, 0, 0},
        {"1 then 3", {{'1'}, {'3'}}, 0, 1, 17, 0.75f, 0, 0},
        {"7", {{'7'}}, 0, 1, 17, 0.25f, 0, 0},
        {"9", {{'9'}}, 0, 1, 17, 1.25f, 0, 0},
        {"7 with 0", {{'7', '0'}}, 0, 1, 17, 2.0f, 0, 0},
        {"F1", {{112}}, 0, 1, 17, 0.75f, 1, 0},
        {"F1 twice", {{112}, {112}}, 0, 1, 17, 0.75f, 0, 0},
        {"Esc", {{27}}, 0, 1, 17, 0.75f, 0, 1},
        {"another key", {{'A'}}, 0, 1, 17, 0.75f, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts again from the defaults (scheme 0, dots on, radius 17, force 0.75), so
        // nothing carries over from the case before.
        ResetToyState();
        MakeField(1024, 768);
        for (const auto& keys : c.frames) Frame(keys);
        EXPECT_EQ(toyState.colorScheme, c.scheme) << c.name;
        EXPECT_EQ(waveField.showDots, c.dots) << c.name;
        EXPECT_EQ(toyState.brushRadius, c.radius) << c.name;
        EXPECT_EQ(waveField.brushForce, c.force) << c.name;
        EXPECT_EQ(toyState.helpVisible, c.help) << c.name;
        EXPECT_EQ(toyState.exitRequested, c.exit) << c.name;
    }
}

TEST_F(ControlsTest, KeysDownChangeNothing) {
    // At least one key from each group that acts on release, so a control that fired on the press
    // would show below.
    for (int k : {13, 222, 32, (int)'1', (int)'4', (int)'7', (int)'0', 112, 27}) RecordKeyDown((uintptr_t)k);
    ToyControls(0);
    EXPECT_EQ(toyState.colorScheme, 0);
    EXPECT_EQ(waveField.showDots, 1);
    EXPECT_EQ(toyState.brushRadius, 17);
    EXPECT_EQ(waveField.brushForce, 0.75f);
    EXPECT_EQ(toyState.helpVisible, 0);
    EXPECT_EQ(toyState.exitRequested, 0);
    EXPECT_EQ(inputState.keyEvent, 0);  // the pass went through and reset
}

TEST_F(ControlsTest, WithoutAKeyEventNothingHappensUnlessForced) {
    // Black colours serve as a marker: entry 0 stays 0 until a pass rebuilds the table.
    BuildRowColors(0, 0);
    // A release the window procedure has recorded without its key event: the
    // pass returns at once, resets nothing and leaves the colours alone.
    inputState.keyReleased[13] = 1;
    // A second marker, which a pass that resets the input would clear.
    inputState.mouseMoved = 1;
    ToyControls(0);
    EXPECT_EQ(toyState.colorScheme, 0);
    EXPECT_EQ(inputState.keyReleased[13], 1);
    EXPECT_EQ(inputState.mouseMoved, 1);
    EXPECT_EQ(waveField.rowColors[0], 0u);
    // Forced, it acts, rebuilds the colours and resets the input.
    ToyControls(1);
    EXPECT_EQ(toyState.colorScheme, 1);
    EXPECT_EQ(inputState.keyReleased[13], 0);
    EXPECT_EQ(inputState.mouseMoved, 0);
    // At entry 0 the blend is the first colour alone; the mask drops its top byte, which table
    // entries keep at 0.
    EXPECT_EQ(waveField.rowColors[0], COLOR_SCHEMES[1].first & 0xFFFFFF);
}

TEST_F(ControlsTest, EveryPassRebuildsTheColours) {
    BuildRowColors(0, 0);
    // A key bound to nothing: the scheme stays 0, so the new colours come from the pass itself and
    // not from a change of scheme.
    RecordKeyUp('A');
    ToyControls(0);
    EXPECT_EQ(waveField.rowColors[0], COLOR_SCHEMES[0].first & 0xFFFFFF);
}
