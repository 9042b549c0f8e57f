// The run mode that the command line asks for, decided from the split
// argument list alone (ParseCommandLine does the Windows side).
#pragma once
#include <stdint.h>

enum RunMode {
    RUN_FULL_SCREEN = 0,  // no argument, or "/s"
    RUN_PREVIEW = 1,      // "/p" and a window handle in decimal
    RUN_HELP = 2,         // anything else: the help box, then exit
    RUN_EXIT = 3,         // "/p" with a handle that reads as 0: exit silently
};

struct RunModeChoice {
    RunMode mode;
    intptr_t previewParent;  // the handle, in RUN_PREVIEW
};

// argv[0] is the program.
RunModeChoice ChooseRunMode(int argc, const wchar_t* const* argv);
