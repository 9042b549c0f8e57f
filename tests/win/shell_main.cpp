// The entry of win_tests: a console program over the real platform layer.
#include <gtest/gtest.h>
#include "base/settings.h"

// The shell's start needs an application; these tests register none: each
// sets the settings it needs itself.
void RegisterApplication() {}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
