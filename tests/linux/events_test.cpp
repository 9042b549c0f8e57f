// The SDL window's touch events as the pump hands them to the core: each
// finger its own place in the touch record, in the toy's pixels (the window's
// fractions, the pixel scale and the canvas offset applied), and SDL's mouse
// events played from touches left out. Xvfb has no touch device, so the events
// are SDL's own, pushed into its queue; the window is the dummy driver's.
#include <SDL.h>
#include <gtest/gtest.h>
#include "base/hooks.h"
#include "base/input.h"
#include "linux/front_end.h"

FrontEnd frontEnd;
SDL_Window* sdlWindow;
int framesShown;
void SdlRaise() {}

namespace {

class SdlTouches : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        sdlWindow = SDL_CreateWindow("touch", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
        ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        frontEnd = FrontEnd();
        frontEnd.width = 800, frontEnd.height = 600, frontEnd.scale = 1;
        touchState = TouchState();
        inputState = InputState();
        appHooks = AppHooks();
        SdlPump();  // whatever the window's creation queued
    }
    static void Finger(uint32_t type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
        SDL_Event e = {};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x, e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(sdlWindow);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void Mouse(uint32_t type, uint32_t which, int x, int y) {
        SDL_Event e = {};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which, e.motion.x = x, e.motion.y = y;
            e.motion.windowID = SDL_GetWindowID(sdlWindow);
        } else {
            e.button.which = which, e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
            e.button.windowID = SDL_GetWindowID(sdlWindow);
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

TEST_F(SdlTouches, EachFingerTakesItsPlaceInTheToysPixels) {
    struct Case {
        int scale, offsetX;
        float x, y;
        int toyX, toyY;
    } cases[] = {
        {1, 0, 0.5f, 0.25f, 400, 150},
        {1, 0, 0.0f, 0.0f, 0, 0},
        {1, 0, 1.0f, 1.0f, 799, 599},  // the far edge is the last pixel
        {1, 0, 1.2f, -0.1f, 799, 0},   // a finger dragged out of the window: held at its edge
        {2, 0, 0.5f, 0.5f, 200, 150},  // two window pixels a toy pixel
        {1, 3, 0.5f, 0.5f, 403, 300},  // the canvas wider than the window
    };
    for (const Case& c : cases) {
        touchState = TouchState();
        frontEnd.scale = c.scale, frontEnd.offsetX = c.offsetX;
        Finger(SDL_FINGERDOWN, 7, c.x, c.y);
        SdlPump();
        ASSERT_EQ(touchState.count, 1);
        EXPECT_EQ(touchState.touches[0].x, c.toyX) << c.x << "," << c.y << " scale " << c.scale;
        EXPECT_EQ(touchState.touches[0].y, c.toyY) << c.x << "," << c.y << " scale " << c.scale;
    }
}

TEST_F(SdlTouches, FingersLandMoveAndLiftInTheirOrderAndTheMouseSdlPlaysFromThemIsLeftOut) {
    static int landings;
    landings = 0;
    appHooks.onTouchDown = [] { landings++; };
    appHooks.onLeftButtonDown = [] { ADD_FAILURE() << "a touch played as the mouse"; };
    Finger(SDL_FINGERDOWN, 4, 0.25f, 0.5f);
    Mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, 200, 300);
    Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 200, 300);
    Finger(SDL_FINGERDOWN, 4, 0.75f, 0.5f, 2);  // the same id on another device: another finger
    Finger(SDL_FINGERMOTION, 4, 0.5f, 0.75f);
    Finger(SDL_FINGERUP, 4, 0.5f, 0.75f);
    SdlPump();
    ASSERT_EQ(touchState.count, 2);
    EXPECT_EQ(touchState.touches[0].x, 400);
    EXPECT_EQ(touchState.touches[0].y, 450);
    EXPECT_EQ(touchState.touches[0].lifted, 1);  // it still brushes in the next frame
    EXPECT_EQ(touchState.touches[1].x, 600);
    EXPECT_EQ(touchState.touches[1].lifted, 0);
    EXPECT_EQ(landings, 2);
    EXPECT_EQ(inputState.mouseX, 0);  // the played mouse did not move the pointer
    EXPECT_EQ(inputState.leftButton, 0);
    // A real mouse still counts.
    appHooks.onLeftButtonDown = nullptr;
    Mouse(SDL_MOUSEMOTION, 0, 20, 30);
    Mouse(SDL_MOUSEBUTTONDOWN, 0, 20, 30);
    SdlPump();
    EXPECT_EQ(inputState.mouseX, 20);
    EXPECT_EQ(inputState.leftButton, 1);
}

}  // namespace
