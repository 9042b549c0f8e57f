// Parts of the Windows front end that only its own file and the tests call.
#pragma once
#include <windows.h>

// The full-screen mode's start: the window, the covers of the other
// monitors, windowDC and the process thread; 0 when there is no window.
int CreateFullScreenWindow(HINSTANCE instance, int show);
// GetVersionExW's major version, the vertical-blank clock's version test.
int GetOsMajorVersion();
