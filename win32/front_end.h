// The Windows front end's own record: the one window, its device context and
// run mode, and the process thread that runs the application's main routine.
#pragma once
#include <windows.h>
#include "base/shared_word.h"

extern HWND mainWindow;
extern HDC windowDC;
extern int previewMode;
extern HWND previewParent;
extern RECT previewRect;

extern HANDLE processThread;
extern DWORD processThreadId;
extern SharedWord processFinished;

// Timers must be armed on the thread that owns the window: the window
// procedure does it for the other threads on these private messages
// (wParam = identifier, lParam = milliseconds).
const UINT WM_SHELL_SET_TIMER = WM_APP + 0x147;
const UINT WM_SHELL_KILL_TIMER = WM_APP + 0x148;

// The start-up steps before the command line is read, in order.
void ShellStartup();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The two window classes, both named after the title; 0 on failure.
ATOM RegisterFullScreenClass(HINSTANCE instance);
ATOM RegisterPreviewClass(HINSTANCE instance);
// 1 = stop now, 0 = go on; sets previewMode and previewParent.
int ParseCommandLine();

void StartProcessThread();
DWORD WINAPI ProcessThreadMain(LPVOID parameter);
// WM_CLOSE while the routine runs: ends the process thread (see process.cpp).
void StopProcessThread();
void JoinProcessThread();
