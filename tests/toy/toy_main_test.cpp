// The toy's main routine on the fake platform: the intro wait, Esc during the
// intro, frames until Esc, no back buffer, and a frame loop that allocates nothing.
#include <stddef.h>
#include "canvas/canvas.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/pacer.h"
#include "base/settings.h"
#include "base/timers.h"
#include "tests/support/fake_images.h"
#include "tests/toy/toy_fixture.h"


#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Every heap allocation of the process is counted (the C heap behind the
// shell's memory services, operator new and the test's own canvas alike).
#define COUNTS_ALLOCATIONS 1
static volatile long heapAllocations = 0;
static volatile int refuseAlignedBlocks = 0;  // the test canvas's back buffer then fails
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
void* malloc(size_t n) { heapAllocations++; return __libc_malloc(n); }
void* calloc(size_t n, size_t size) { heapAllocations++; return __libc_calloc(n, size); }
void* realloc(void* p, size_t n) { heapAllocations++; return __libc_realloc(p, n); }
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t n) { heapAllocations++; return __libc_memalign(alignment, n); }
void* aligned_alloc(size_t alignment, size_t n) {
    heapAllocations++;
    return refuseAlignedBlocks ? nullptr : __libc_memalign(alignment, n);
}
int posix_memalign(void** p, size_t alignment, size_t n) {
    heapAllocations++;
    *p = __libc_memalign(alignment, n);
    return *p ? 0 : 12;
}
}
#else
#define COUNTS_ALLOCATIONS 0
static volatile long heapAllocations = 0;
static volatile int refuseAlignedBlocks = 0;
#endif

// What the fake window does while the process thread sleeps: the intro
// timer's tick once its time is up, and the keys and mouse of a script.
struct Script {
    int escAfterFrames;      // release Esc once this many frames were presented (-1: never)
    int f1AfterFrames;
    long allocationsAt[2];   // heap allocations seen at frames 10 and 40
};
static Script script;
static double introArmedAt = -1;

// Every frame of the loop passes one safe point as it is presented, copied to
// the window or (a picture at rest) only paced; the intro's wait passes its
// last one just before the tick that ends it. While a frame is being paced
// (the only sleeps of the loop), its own present has not finished yet.
static int safePointsAtIntroEnd = -1;
static int FramesPresented(int whilePacing = 0) {
    if (safePointsAtIntroEnd < 0) return 0;
    return fakePlatform.safePoints - safePointsAtIntroEnd - whilePacing;
}

static void OnSleep() {
    if (introArmedAt < 0 && timerTable[introTimerSlot].state) introArmedAt = fakePlatform.nowMs;
    if (introArmedAt >= 0 && timerTable[introTimerSlot].state &&
        fakePlatform.nowMs >= introArmedAt + fakePlatform.lastTimerMs) {
        TimerTick((uintptr_t)(TIMER_ID_BASE + introTimerSlot));
        safePointsAtIntroEnd = fakePlatform.safePoints;
    }
    int frames = FramesPresented(1);
    if (frames == 10) script.allocationsAt[0] = heapAllocations;
    if (frames == 40) script.allocationsAt[1] = heapAllocations;
    if (frames == script.f1AfterFrames) RecordKeyUp(112);
    // The pointer wanders across the screen with the button held.
    RecordMouseMove((frames * 37) % shellSettings.screenWidth, (frames * 23) % shellSettings.screenHeight);
    if (script.escAfterFrames >= 0 && frames >= script.escAfterFrames) RecordKeyUp(27);
}

class ToyMainTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        savedSlot = introTimerSlot;
        SetUpIntro();
        introArmedAt = -1;
        safePointsAtIntroEnd = -1;
        script = {-1, -1, {-1, -1}};
        fakePlatform.onSleep = OnSleep;
        SetScreenSize(320, 240);
        ResetViewport();
    }
    void TearDown() override {
        fakePlatform.onSleep = nullptr;
        TearDownIntro();
        ToyTest::TearDown();
    }
    int savedSlot = -1;
};

TEST_F(ToyMainTest, EscDuringTheIntroEndsWithoutAFrame) {
    RecordKeyDown(27);
    RecordKeyUp(27);
    ToyMain();
    EXPECT_EQ(fakePlatform.blits, 1);  // the intro alone
    EXPECT_GE(fakePlatform.nowMs, 1000.0);  // which stayed up for a second
    EXPECT_EQ(toyState.exitRequested, 1);
    EXPECT_EQ(fakePlatform.windowRaises, 1);
    EXPECT_EQ(canvas.pixels, nullptr);  // the back buffer is released
    EXPECT_EQ(toyState.helpFont, nullptr);
    EXPECT_EQ(fakePlatform.runtimeErrors, 0);
}

TEST_F(ToyMainTest, FramesRunUntilEscIsReleased) {
    script.escAfterFrames = 5;
    script.f1AfterFrames = 2;
    toyState.brushActive = 1;
    ToyMain();
    // Esc comes up while the 6th frame is paced; the 7th sees it and is still shown.
    EXPECT_EQ(FramesPresented(), 7);
    EXPECT_EQ(toyState.helpVisible, 1);
    EXPECT_EQ(canvas.pixels, nullptr);
    EXPECT_EQ(fakePlatform.runtimeErrors, 0);
    // The brush pushed the strings.
    float most = 0;
    for (int i = 0; i < waveField.rows * waveField.columns; i++)
        if (waveField.heights[i] > most) most = waveField.heights[i];
    EXPECT_GT(most, 0.5f);
}

TEST_F(ToyMainTest, HooksDriveTheBrush) {
    RecordKeyUp(27);
    ToyMain();
    ASSERT_NE(appHooks.onLeftButtonDown, nullptr);
    appHooks.onLeftButtonDown();
    EXPECT_EQ(toyState.brushActive, 1);
    appHooks.onLeftButtonUp();
    EXPECT_EQ(toyState.brushActive, 0);
}

TEST_F(ToyMainTest, WithoutABackBufferTheToyReportsAndEnds) {
    if (!COUNTS_ALLOCATIONS) GTEST_SKIP() << "refusing the back buffer needs glibc without AddressSanitizer";
    refuseAlignedBlocks = 1;
    ToyMain();
    refuseAlignedBlocks = 0;
    EXPECT_EQ(fakePlatform.runtimeErrors, 1);
    EXPECT_EQ(fakePlatform.lastRuntimeError, L"Out of memory");
    EXPECT_EQ(fakePlatform.blits, 0);
    EXPECT_EQ(toyState.helpFont, nullptr);
}

TEST_F(ToyMainTest, ScreensWithoutStringsStillRunAndEnd) {
    SetScreenSize(64, 40);
    ResetViewport();
    script.escAfterFrames = 3;
    toyState.brushActive = 1;
    ToyMain();
    EXPECT_EQ(FramesPresented(), 5);
    // Without strings the picture stands still from the start: the intro and
    // the first frame are copied to the window, the frames after it only paced.
    EXPECT_EQ(fakePlatform.blits, 1 + 1);
    EXPECT_EQ(waveField.rows, 0);
    EXPECT_EQ(fakePlatform.runtimeErrors, 0);
}

TEST_F(ToyMainTest, FramesAllocateNothing) {
    if (!COUNTS_ALLOCATIONS) GTEST_SKIP() << "heap counting needs glibc without AddressSanitizer";
    SetScreenSize(640, 480);
    ResetViewport();
    script.escAfterFrames = 45;
    script.f1AfterFrames = 5;
    toyState.brushActive = 1;
    ToyMain();
    ASSERT_GT(script.allocationsAt[0], 0);  // the counting works: start-up allocated
    EXPECT_EQ(script.allocationsAt[1], script.allocationsAt[0]) << "allocations in frames 10 to 40";
}

// The steps a front end that cannot block takes one at a time: the intro,
// its timer polled, the play, frames, and the end that a run-time error asks
// for, which comes at the next step and releases what the run holds; a
// restart runs again from the intro at the new size.
TEST_F(ToyMainTest, StepsRunTheIntroThePlayAndAnEndAskedFor) {
    ToyRestart(320, 240);
    EXPECT_FALSE(ToyPlaying());
    EXPECT_EQ(ToyStep(), 0);  // the intro, presented
    EXPECT_EQ(fakePlatform.blits, 1);
    EXPECT_EQ(ToyStep(), 100);  // its timer runs: poll again
    EXPECT_EQ(ToyStep(), 100);
    EXPECT_FALSE(ToyPlaying());
    TimerTick((uintptr_t)(TIMER_ID_BASE + introTimerSlot));
    EXPECT_EQ(ToyStep(), 0);  // the play begins: font, field
    ASSERT_TRUE(ToyPlaying());
    const int before = fakePlatform.safePoints;
    for (int frame = 0; frame < 3; frame++) EXPECT_EQ(ToyStep(), 0);
    EXPECT_EQ(fakePlatform.safePoints - before, 3);  // three frames presented
    ReportRuntimeError(L"Out of memory");
    EXPECT_EQ(fakePlatform.endRequests, 1);
    EXPECT_FALSE(ToyPlaying());
    EXPECT_EQ(ToyStep(), TOY_RUN_ENDED);
    EXPECT_EQ(fakePlatform.safePoints - before, 3);  // no frame after the request
    EXPECT_EQ(canvas.pixels, nullptr);
    EXPECT_EQ(toyState.helpFont, nullptr);
    EXPECT_EQ(ToyStep(), TOY_RUN_ENDED);

    runEndRequested = 0;
    ToyRestart(160, 120);
    EXPECT_EQ(ToyStep(), 0);
    EXPECT_EQ(canvas.width, 160);
    EXPECT_NE(canvas.pixels, nullptr);
    ToyStop();
    EXPECT_EQ(canvas.pixels, nullptr);
    EXPECT_EQ(ToyStep(), TOY_RUN_ENDED);
}
