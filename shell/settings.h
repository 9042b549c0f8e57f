// The application's registration with the shell: the only things the shell
// knows of the program it runs.
#pragma once

typedef void (*ProcessFunc)();
typedef void (*PreviewPaintFunc)();
typedef void (*IntroFunc)();

struct ShellSettings {
    const wchar_t* title;
    const wchar_t* helpText;
    const wchar_t* helpCaption;
    int screenWidth;
    int screenHeight;
    ProcessFunc process;
    PreviewPaintFunc previewPaint;
    IntroFunc intro;
};

extern ShellSettings shellSettings;

const int USE_SCREEN_SIZE = 7777777;

// Fixes the window and back-buffer size: width rounded up to a multiple of 8.
void SetScreenSize(int width, int height);

// Defined by the application; the shell calls it once during start-up, last.
void RegisterApplication();

// The start-up steps before the command line is read, in order (program only).
void ShellStartup();
