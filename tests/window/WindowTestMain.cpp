#include "Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window tests drive the real widgets, always on the offscreen platform.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A test may describe the offscreen platform's screens.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize(argc, argv);
    const int Result = RUN_ALL_TESTS();
    // As the program's message loop does when it ends.
    Application->Finalize();
    return Result;
}
