/*
 * Checks the input record at two levels. The first tests call RecordKeyDown, RecordKeyUp and
 * RecordMouseMove directly; the later ones send raw events through InputKey, InputPointerMove,
 * InputButton, InputWheel and InputTouch and also look at the hooks. The record, the hooks and the
 * touch list are globals, so each fixture's SetUp empties what its tests read, running its base's
 * SetUp first. ResetInput plays the end of a frame for keys and mouse, EndTouchFrame for touches.
 */
#include <ctype.h>
#include <gtest/gtest.h>
#include <string>
#include "base/hooks.h"
#include "base/input.h"
#include "base/input_internal.h"

class Input : public ::testing::Test {
protected:
    // Zeroing alone is not the resting state: ResetInput also puts moveHistoryIndex at -1, so that
    // the first move lands in entry 0.
    void SetUp() override {
        inputState = InputState();
        ResetInput();
    }
};

// Only the low byte counts: 0x141 and 0x1141 both give 0x41, while 0x100 and 0x200 give 0 and are
// dropped without raising keyEvent.
TEST_F(Input, KeyCodeIsTheLowByteAndZeroIsNeverRecorded) {
    RecordKeyDown(0x141);
    EXPECT_EQ(inputState.keyPressed[0x41], 1);
    EXPECT_EQ(inputState.lastKey, 0x41);
    ResetInput();
    RecordKeyDown(0x100);
    RecordKeyUp(0x200);
    EXPECT_EQ(inputState.keyEvent, 0);
    EXPECT_EQ(inputState.keyPressed[0], 0);
    EXPECT_EQ(inputState.keyReleased[0], 0);
    RecordKeyUp(0x1141);
    EXPECT_EQ(inputState.keyReleased[0x41], 1);
}

TEST_F(Input, AutoRepeatCountsOnceUntilTheNextReset) {
    RecordKeyDown('A');
    // Cleared by hand while keyPressed['A'] stays 1, so that anything the repeat wrote would show.
    inputState.keyEvent = 0;
    inputState.lastKey = 0;
    RecordKeyDown('A');  // auto-repeat
    EXPECT_EQ(inputState.keyEvent, 0);
    EXPECT_EQ(inputState.lastKey, 0);
    for (int frame = 0; frame < 3; frame++) {
        // The reset forgets that the key is down, so a key held by the user yields one event per
        // frame.
        ResetInput();
        EXPECT_EQ(inputState.keyPressed['A'], 0);
        RecordKeyDown('A');  // the next auto-repeat sets it again
        EXPECT_EQ(inputState.keyPressed['A'], 1);
        EXPECT_EQ(inputState.keyEvent, 1);
    }
}

TEST_F(Input, ShiftControlAltPauseStayHeldAcrossResets) {
    // Codes 16 to 19 are the ones that stay held; 15 and 20 are pressed too, to pin both ends of
    // that range.
    for (int vk = 15; vk <= 20; vk++) RecordKeyDown((uintptr_t)vk);
    for (int i = 0; i < 5; i++) ResetInput();
    EXPECT_EQ(inputState.keyPressed[15], 0);
    for (int vk = 16; vk <= 19; vk++) EXPECT_EQ(inputState.keyPressed[vk], 1) << vk;
    EXPECT_EQ(inputState.keyPressed[20], 0);
    RecordKeyDown(16);  // auto-repeat of a held Shift: nothing
    EXPECT_EQ(inputState.keyEvent, 0);
    RecordKeyUp(16);
    EXPECT_EQ(inputState.keyPressed[16], 0);
    EXPECT_EQ(inputState.keyReleased[16], 1);
}

// A release is recorded without looking at keyPressed, so it is not lost when the press went
// elsewhere.
TEST_F(Input, KeyUpWithoutItsKeyDownStillCounts) {
    RecordKeyUp(27);
    EXPECT_EQ(inputState.keyReleased[27], 1);
    EXPECT_EQ(inputState.keyEvent, 1);
    EXPECT_EQ(inputState.lastKey, 27);
}

// keyReleased is a flag and not a counter, so two taps in one frame still read as 1.
TEST_F(Input, TappedTwiceBetweenFramesCountsOnce) {
    for (int i = 0; i < 2; i++) {
        RecordKeyDown(' ');
        RecordKeyUp(' ');
    }
    EXPECT_EQ(inputState.keyReleased[' '], 1);
    ResetInput();
    EXPECT_EQ(inputState.keyReleased[' '], 0);
    EXPECT_EQ(inputState.keyEvent, 0);
}

// Deltas are taken from the stored position, which starts at (0, 0).
TEST_F(Input, FirstMoveReportsTheDifferenceFromTheOrigin) {
    RecordMouseMove(30, 40);
    EXPECT_EQ(inputState.mouseDX, 30);
    EXPECT_EQ(inputState.mouseDY, 40);
    EXPECT_EQ(inputState.mouseMoved, 1);
    EXPECT_EQ(inputState.moveHistoryIndex, 0);
    RecordMouseMove(30, 40);  // no change of position
    EXPECT_EQ(inputState.mouseMoved, 0);
    EXPECT_EQ(inputState.mouseDX, 0);
    RecordMouseMove(25, 50);
    // Entry 2, not 1: the move that changed nothing took an entry as well. The deltas are 25 - 30
    // = -5 and 50 - 40 = 10.
    const MoveRecord& m = inputState.moveHistory[2];
    EXPECT_EQ(m.x, 25);
    EXPECT_EQ(m.y, 50);
    EXPECT_EQ(m.dx, -5);
    EXPECT_EQ(m.dy, 10);
}

// Move i goes to entry i - 1, so 256 moves fill entries 0 to 255 and the 257th wraps round to 0,
// leaving move 2 in entry 1.
TEST_F(Input, The257thMoveOverwritesTheFirstEntry) {
    for (int i = 1; i <= 257; i++) RecordMouseMove(i, 1000 + i);
    EXPECT_EQ(inputState.moveHistoryIndex, 0);
    EXPECT_EQ(inputState.moveHistory[0].x, 257);
    EXPECT_EQ(inputState.moveHistory[0].y, 1257);
    EXPECT_EQ(inputState.moveHistory[1].x, 2);
    EXPECT_EQ(inputState.moveHistory[255].x, 256);
}

TEST_F(Input, ResetClearsTheEventFlagsAndKeepsThePosition) {
    RecordMouseMove(7, 9);
    inputState.buttonDown = inputState.buttonUp = 1;
    inputState.leftButton = inputState.middleButton = inputState.rightButton = 1;
    inputState.wheel = 0x00780000;
    RecordKeyDown('Q');
    RecordKeyUp('W');
    ResetInput();
    // One sum stands for eight checks; it would miss only values that cancel out, and the flags
    // set above are all positive.
    EXPECT_EQ(inputState.buttonDown + inputState.buttonUp + inputState.mouseMoved + inputState.leftButton +
                  inputState.middleButton + inputState.rightButton + inputState.wheel + inputState.keyEvent,
              0);
    EXPECT_EQ(inputState.moveHistoryIndex, -1);
    EXPECT_EQ(inputState.keyPressed['Q'], 0);
    EXPECT_EQ(inputState.keyReleased['W'], 0);
    EXPECT_EQ(inputState.mouseX, 7);
    EXPECT_EQ(inputState.mouseY, 9);
    // lastKey outlives the reset, and a release sets it just as a press does: W was the last
    // event.
    EXPECT_EQ(inputState.lastKey, 'W');
    RecordMouseMove(7, 9);
    EXPECT_EQ(inputState.moveHistoryIndex, 0);  // the ring restarts
}

// What every front end hands over: the rules of what reaches the record and
// the hooks, written once.
static int hookCalls[6];
// Indices into hookCalls, whose size must grow with this list.
enum { KEY_DOWN_HOOK, KEY_UP_HOOK, MOVE_HOOK, LEFT_DOWN_HOOK, RIGHT_UP_HOOK, WHEEL_HOOK };

class InputEvents : public Input {
protected:
    // The hooks are plain function pointers, so the lambdas can capture nothing and count in a
    // static array. Hooks not set here stay null.
    void SetUp() override {
        Input::SetUp();
        for (int& c : hookCalls) c = 0;
        saved = appHooks;
        appHooks = AppHooks();
        appHooks.onKeyDown = [] { hookCalls[KEY_DOWN_HOOK]++; };
        appHooks.onKeyUp = [] { hookCalls[KEY_UP_HOOK]++; };
        appHooks.onMouseMove = [] { hookCalls[MOVE_HOOK]++; };
        appHooks.onLeftButtonDown = [] { hookCalls[LEFT_DOWN_HOOK]++; };
        appHooks.onRightButtonUp = [] { hookCalls[RIGHT_UP_HOOK]++; };
        appHooks.onMouseWheel = [] { hookCalls[WHEEL_HOOK]++; };
    }
    // appHooks is shared by the whole program, so the counting hooks must not outlive the test.
    void TearDown() override { appHooks = saved; }
    AppHooks saved;
};

// Each row sends one press and one release, so `recorded` is at once the expected flag and the
// expected number of calls of each hook.
TEST_F(InputEvents, SystemKeysNeverReachTheRecordOrAHook) {
    struct Case {
        int key, alt, recorded;
    } cases[] = {
        {'A', 0, 1},   {'A', 1, 0},         {KEY_ALT, 0, 0}, {KEY_F10, 0, 0}, {KEY_F1, 0, 1},
        {KEY_F1, 1, 0}, {0x100, 0, 0},      {0x141, 0, 1},   {KEY_ESCAPE, 0, 1},
    };
    for (const Case& c : cases) {
        for (int& h : hookCalls) h = 0;
        inputState = InputState();
        InputKey(c.key, 1, c.alt);
        InputKey(c.key, 0, c.alt);
        const int code = c.key & 0xFF;
        EXPECT_EQ(inputState.keyEvent, c.recorded) << c.key << " alt " << c.alt;
        EXPECT_EQ(inputState.keyReleased[code], c.recorded) << c.key;
        EXPECT_EQ(hookCalls[KEY_DOWN_HOOK], c.recorded) << c.key;
        EXPECT_EQ(hookCalls[KEY_UP_HOOK], c.recorded) << c.key;
        // A dropped key makes no claim about lastWParam, which may still hold an earlier row's
        // code.
        if (c.recorded) {
            EXPECT_EQ(lastWParam, (uintptr_t)code);
        }
    }
}

// The return value only says whether the key was taken; recording does not depend on it.
TEST_F(InputEvents, OnlyTheKeysTheApplicationTookAreAnsweredAsTaken) {
    TakeKey(KEY_SPACE);
    EXPECT_EQ(InputKey(KEY_SPACE, 1, 0), 1);
    EXPECT_EQ(InputKey(KEY_SPACE, 0, 0), 1);
    EXPECT_EQ(InputKey('Q', 1, 0), 0);
    EXPECT_EQ(inputState.keyPressed['Q'], 1);  // recorded all the same
    EXPECT_EQ(InputKey(KEY_SPACE, 1, 1), 0);   // with Alt it is the system's
}

TEST_F(InputEvents, ThePointerIsKeptTo16BitsAsAWindowMessageCarriesIt) {
    InputPointerMove(30, 40);
    InputPointerMove(-2, 70000);
    EXPECT_EQ(lastMouseX, 0xFFFE);
    EXPECT_EQ(lastMouseY, 70000 - 65536);
    EXPECT_EQ(inputState.mouseX, 0xFFFE);
    // The delta comes from the masked values: -2 becomes 65534, so a step to the left reads as
    // +65504.
    EXPECT_EQ(inputState.mouseDX, 0xFFFE - 30);
    EXPECT_EQ(hookCalls[MOVE_HOOK], 2);
    InputPointerAt(65534, 70000 - 65536);  // there already: no move
    EXPECT_EQ(hookCalls[MOVE_HOOK], 2);
    // The column is unchanged after masking; the row alone, from 4464 to 5, makes this a move.
    InputPointerAt(-2, 5);
    EXPECT_EQ(hookCalls[MOVE_HOOK], 3);
    EXPECT_EQ(inputState.mouseDY, 5 - (70000 - 65536));
}

TEST_F(InputEvents, ButtonsSetTheirFlagsAndCallTheirHooks) {
    InputButton(BUTTON_LEFT, 1);
    EXPECT_EQ(inputState.buttonDown, 1);
    EXPECT_EQ(inputState.buttonUp, 0);
    EXPECT_EQ(inputState.leftButton, 1);
    EXPECT_EQ(hookCalls[LEFT_DOWN_HOOK], 1);
    InputButton(BUTTON_RIGHT, 0);
    EXPECT_EQ(inputState.buttonUp, 1);
    // The button's own flag is set by a release as well as a press; buttonDown and buttonUp tell
    // which it was.
    EXPECT_EQ(inputState.rightButton, 1);
    EXPECT_EQ(inputState.middleButton, 0);
    EXPECT_EQ(hookCalls[RIGHT_UP_HOOK], 1);
    InputButton(BUTTON_MIDDLE, 1);  // no hook set: skipped
    EXPECT_EQ(inputState.middleButton, 1);
}

TEST_F(InputEvents, TheWheelIsTheWholeWheelMessageWord) {
    InputWheel(-120, 0x0008);
    // The turn fills the high word (-120 is 0xFF88) and the second argument the low one.
    EXPECT_EQ((uint32_t)inputState.wheel, 0xFF880008u);
    EXPECT_EQ(hookCalls[WHEEL_HOOK], 1);
}

// The touch record. A script is a list of events, a finger being a character:
// "dA" lands finger A, "mA" moves it, "uA" lifts it, "|" ends a frame. The
// record after it reads as its fingers in order, a lifted one in lower case.
class Touches : public InputEvents {
protected:
    void SetUp() override {
        InputEvents::SetUp();
        touchState = TouchState();
        // Landings share the left button's counter.
        appHooks.onTouchDown = [] { hookCalls[LEFT_DOWN_HOOK]++; };
    }
    static std::string Run(const std::string& script) {
        for (size_t i = 0; i < script.size(); i++) {
            const char op = script[i];
            if (op == '|') EndTouchFrame();
            if (op != 'd' && op != 'm' && op != 'u') continue;
            // Takes the finger along with its letter, so a finger named like an operation is not
            // read as one.
            const char finger = script[++i];
            InputTouch(finger, op == 'd' ? TOUCH_DOWN : op == 'u' ? TOUCH_UP : TOUCH_MOVE, finger, 2 * finger);
        }
        std::string record;
        for (int i = 0; i < touchState.count; i++) {
            const Touch& t = touchState.touches[i];
            // Digits have no lower case, so a lifted digit finger looks the same as one still
            // down.
            record += t.lifted ? (char)tolower((int)t.finger) : (char)t.finger;
        }
        return record;
    }
};

// When ten fingers are held a newcomer is ignored. If some are lifted, the first of them is
// removed, the rest close up and the newcomer goes last: with D and F lifted, X drops D, and F
// stays as f.
TEST_F(Touches, FingersKeepTheOrderTheyLandedAndALiftLastsTillTheFrameEnds) {
    struct Case {
        const char *script, *record;
    } cases[] = {
        {"dA dB dC", "ABC"},
        {"dC dA dB", "CAB"},                  // by arrival, not by id
        {"dA dB uA", "aB"},                   // lifted: it brushes once more
        {"dA dB uA |", "B"},
        {"dA uA", "a"},                       // a tap within one frame still brushes
        {"dA uA |", ""},
        {"dA dB | uA | dC", "BC"},            // the second finger goes on; a newcomer comes last
        {"dA uA | dB mB", "B"},
        {"dA dB uA dA", "AB"},                // landing again before its lift was brushed: its place
        {"dA dA", "A"},
        {"mA uA dB uC mC", "B"},              // fingers the record does not hold
        {"d0 d1 d2 d3 d4 d5 d6 d7 d8 d9 dX mX uX", "0123456789"},  // ten at most
        // A full record gives the first lifted finger's place to a newcomer.
        {"dA dB dC dD dE dF dG dH dI dJ uD uF dX", "ABCEfGHIJX"},
        {"d0 d1 d2 d3 d4 d5 d6 d7 d8 d9 dX u3 | dX", "012456789X"},
    };
    for (const Case& c : cases) {
        touchState = TouchState();
        EXPECT_EQ(Run(c.script), c.record) << c.script;
    }
}

TEST_F(Touches, ALandingCallsTheHookAndPlacesAreKeptTo16Bits) {
    InputTouch(7, TOUCH_DOWN, 5, 6);
    InputTouch(7, TOUCH_MOVE, -2, 70000);
    EXPECT_EQ(touchState.touches[0].x, 0xFFFE);
    EXPECT_EQ(touchState.touches[0].y, 70000 - 65536);
    // A lift carries a position too, and the record takes it.
    InputTouch(7, TOUCH_UP, 9, 10);
    EXPECT_EQ(touchState.touches[0].x, 9);
    EXPECT_EQ(touchState.touches[0].y, 10);
    InputTouch(8, TOUCH_MOVE, 1, 1);
    InputTouch(8, TOUCH_DOWN, 1, 1);
    EXPECT_EQ(hookCalls[LEFT_DOWN_HOOK], 2);
    // Finger 7 is lifted but still counted, since no frame has ended; finger 8 was added by its
    // landing, not by the move before it.
    EXPECT_EQ(touchState.count, 2);
}
