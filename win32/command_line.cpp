#include "win32/command_line.h"
#include <wchar.h>

// The switches are ASCII; compare them without regard to case.
static bool SameSwitch(const wchar_t* a, const wchar_t* b) {
    for (;; a++, b++) {
        wchar_t x = *a >= L'A' && *a <= L'Z' ? (wchar_t)(*a + 32) : *a;
        wchar_t y = *b >= L'A' && *b <= L'Z' ? (wchar_t)(*b + 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

RunModeChoice ChooseRunMode(int argc, const wchar_t* const* argv) {
    if (argc <= 1 || !argv) return {RUN_FULL_SCREEN, 0};
    if (SameSwitch(argv[1], L"/s")) return {RUN_FULL_SCREEN, 0};
    if (argc > 2 && SameSwitch(argv[1], L"/p")) {
        // Text that is no number reads as 0.
        intptr_t parent = (intptr_t)wcstol(argv[2], nullptr, 10);
        if (parent == 0) return {RUN_EXIT, 0};
        return {RUN_PREVIEW, parent};
    }
    return {RUN_HELP, 0};
}
