// A scripted stand-in for the platform layer: a fake clock that Sleep and the
// vertical-blank wait advance, and records of what the code asked for.
#pragma once
#include <stdint.h>
#include <string>

struct FakePlatform {
    int screenWidth = 1024;
    int screenHeight = 768;
    double nowMs = 0;              // the fake clock; both clocks read it
    int64_t counterFrequency = 10000000;
    int counterWorks = 1;
    int directDrawWorks = 1;
    double vblankPeriodMs = 0;     // 0: the wait returns at once (as under Wine)
    int osMajor = 10;
    int refreshRate = 60;
    void (*onSleep)() = nullptr;   // runs after each sleep (e.g. to deliver a timer tick)
    double yieldMs = 0.01;         // what a Sleep(0) lets pass on the fake clock
    int sleepCalls = 0;
    int safePoints = 0;
    double sleptMs = 0;
    int vblankWaits = 0;
    int directDrawCreated = 0;
    int directDrawReleased = 0;
    int blits = 0;
    int lastBlit[4] = {0, 0, 0, 0};
    void (*onBlit)(int x, int y, int width, int height) = nullptr;  // runs in each copy to the window
    int windowRaises = 0;
    int runtimeErrors = 0;
    std::wstring lastRuntimeError;
    int endRequests = 0;
    int timersSet = 0;
    int timersKilled = 0;
    unsigned lastTimerId = 0;
    unsigned lastTimerMs = 0;
};

extern FakePlatform fakePlatform;
void ResetFakePlatform();
