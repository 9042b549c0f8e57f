// A screen saver darkens every screen: the full-screen window covers its own
// monitor, and a plain black window covers each of the others.
#pragma once
#include <windows.h>

// After mainWindow exists, on its thread: one black window, owned by
// mainWindow, on each monitor but the primary one, where the toy runs.
void CoverOtherMonitors(HINSTANCE instance);
// Destroys them; the owner's destruction would too, this also forgets them.
void UncoverMonitors();
