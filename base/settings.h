// The application's registration with the shell: the only things the shell
// knows of the program it runs.
#pragma once

typedef void (*ProcessFunc)();
typedef void (*PreviewPaintFunc)();
typedef void (*IntroFunc)();

struct ShellSettings {
    const wchar_t* title = L"Zorvane";
    const wchar_t* helpText = L"A framework program: Esc ends it.";
    const wchar_t* helpCaption = L"Zorvane";
    int screenWidth = 240;
    int screenHeight = 180;
    ProcessFunc process = nullptr;
    PreviewPaintFunc previewPaint = nullptr;
    IntroFunc intro = nullptr;
};

extern ShellSettings shellSettings;

// Asks SetScreenSize for the size of the display.
const int USE_SCREEN_SIZE = 7777777;

// Defined by the program; its front end calls it once during start-up, last.
void RegisterApplication();
