// A screen saver darkens every screen: the full-screen window covers its own
// monitor, and a plain black window covers each of the others.
#pragma once
#include <windows.h>

// The monitor list: EnumDisplayMonitors and GetMonitorInfoW, unless a test
// puts a list of its own here.
extern BOOL(WINAPI* enumMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
extern BOOL(WINAPI* readMonitorInfo)(HMONITOR, LPMONITORINFO);

// After mainWindow exists, on its thread: one black window, owned by
// mainWindow, on each monitor but the primary one, where the toy runs.
void CoverOtherMonitors(HINSTANCE instance);
// Destroys them; the owner's destruction would too, this also forgets them.
void UncoverMonitors();
