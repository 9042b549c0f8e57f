// The monitor list the covers read: EnumDisplayMonitors and GetMonitorInfoW,
// unless a test puts a list of its own here.
#pragma once
#include <windows.h>

extern BOOL(WINAPI* enumMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
extern BOOL(WINAPI* readMonitorInfo)(HMONITOR, LPMONITORINFO);
