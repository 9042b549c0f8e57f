// The process thread runs the application's main routine; the main thread only
// pumps messages. Ending the process thread must never leave a lock held that
// the main thread or the exit still needs (the C heap, GDI, GDI+, the loader),
// so it is never terminated at an arbitrary instruction:
//  - A close sent by the process thread itself (ReportRuntimeError, out of
//    memory) finds it parked inside SendMessageW, holding nothing: it is
//    terminated at once.
//  - Any other close (Alt+F4, a display change) raises a stop request and
//    waits, at most STOP_WAIT_MS and serving messages sent meanwhile, for the
//    thread to reach its next safe point (PresentFrame, the intro poll, every
//    sleep), where it signals that it is parked and blocks for good; then it
//    is terminated.
//  - If it never gets there, the process ends with TerminateProcess, which
//    takes no lock, rather than risk a deadlock in the exit.
#include <windows.h>
#include "base/platform.h"
#include "base/settings.h"
#include "win32/front_end.h"

HANDLE processThread = nullptr;
DWORD processThreadId = 0;
SharedWord processFinished = 0;

static const DWORD STOP_WAIT_MS = 1200;
static HANDLE stopRequest;               // manual-reset: set once, never cleared
static HANDLE parked;                    // set by the process thread at a safe point
static SharedWord stopRequested;
static SharedWord closeFromProcessThread;

static bool OnProcessThread() { return processThreadId && GetCurrentThreadId() == processThreadId; }

void PlatformSafePoint() {
    if (!stopRequested || !OnProcessThread()) return;
    SetEvent(parked);
    for (;;) Sleep(INFINITE);
}

void PlatformSleep(unsigned milliseconds) {
    if (!OnProcessThread()) {
        Sleep(milliseconds);
        return;
    }
    PlatformSafePoint();
    if (milliseconds == 0) {
        Sleep(0);
        return;
    }
    // A stop request cuts the sleep short.
    WaitForSingleObject(stopRequest, milliseconds);
    PlatformSafePoint();
}

void StartProcessThread() {
    if (!shellSettings.process) return;
    stopRequest = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    parked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stopRequest || !parked) return;
    processThread = CreateThread(nullptr, 0, ProcessThreadMain, mainWindow, 0, &processThreadId);
}

DWORD WINAPI ProcessThreadMain(LPVOID) {
    // CreateThread may hand out the identifier only after this thread has begun.
    processThreadId = GetCurrentThreadId();
    PlatformSleep(10);
    processFinished = 0;
    shellSettings.process();
    processFinished = 1;
    SendMessageW(mainWindow, WM_CLOSE, 0, 0);
    return 0;
}

// After the message loop: the process thread returns from its last SendMessageW
// and ends; let it finish ending before the process exits, rather than have the
// two race (Wine then sometimes kills the process instead of letting it exit).
void JoinProcessThread() {
    if (processThread) WaitForSingleObject(processThread, STOP_WAIT_MS);
}

// Waits for the process thread to park or to end, serving the messages that
// it (or anyone) sends to this thread meanwhile, so that it cannot block on us.
static bool WaitUntilParked(DWORD timeoutMs) {
    HANDLE handles[2] = {parked, processThread};
    DWORD start = GetTickCount();
    for (;;) {
        DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return false;
        DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, timeoutMs - spent, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1) return true;
        if (r != WAIT_OBJECT_0 + 2) return false;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void StopProcessThread() {
    static LONG stopping;
    if (!shellSettings.process || !processThread) return;
    // Only the close that the process thread itself sent finds it parked in
    // SendMessageW; a close of this thread's own (Alt+F4) waits like any other.
    if (closeFromProcessThread && (InSendMessageEx(nullptr) & ISMEX_SEND)) {
        TerminateThread(processThread, 0);
        WaitForSingleObject(processThread, STOP_WAIT_MS);
        return;
    }
    if (stopping) return;  // a close sent while this one waits
    stopping = 1;
    stopRequested = 1;
    SetEvent(stopRequest);
    if (!WaitUntilParked(STOP_WAIT_MS)) TerminateProcess(GetCurrentProcess(), 0);
    TerminateThread(processThread, 0);
    WaitForSingleObject(processThread, STOP_WAIT_MS);
}

void PlatformShowError(const wchar_t* caption, const wchar_t* text) {
    MessageBoxW(mainWindow, text, caption, MB_ICONERROR);
}

void PlatformRequestEnd() {
    if (OnProcessThread()) closeFromProcessThread = 1;
    SendMessageW(mainWindow, WM_CLOSE, 0, 0);
    // Only reached when the close did not end this thread (no window yet, or
    // a stop already under way): stop here if asked to.
    PlatformSafePoint();
}
