// The run-time error path, the same on every front end: the text shown where
// the user sees it, then the end of the program asked for.
#pragma once
#include "base/shared_word.h"

// Shows text under the caption "Process Runtime Error" (PlatformShowError)
// and asks for the end (PlatformRequestEnd). On the Windows process thread
// this does not return; elsewhere it does, and the run ends at its next step.
void ReportRuntimeError(const wchar_t* text);

// Set once an end was asked for: the run's next step is its end.
extern SharedWord runEndRequested;
