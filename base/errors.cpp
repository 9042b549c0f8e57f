/*
 * Reports an error, setting the end flag before a call that may not return.
 */
#include "base/errors.h"
#include "base/platform.h"

SharedWord runEndRequested;

void ReportRuntimeError(const wchar_t* text) {
    PlatformShowError(L"Process Runtime Error", text);
    runEndRequested = 1;
    PlatformRequestEnd();
}
