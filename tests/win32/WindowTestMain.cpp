#include "Forms.h"

#include <gtest/gtest.h>

// Window tests drive the real windows of the Win32 widget set, under Wine.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize(argc, argv);
    const int Result = RUN_ALL_TESTS();
    // As the program's message loop does when it ends.
    Application->Finalize();
    return Result;
}
