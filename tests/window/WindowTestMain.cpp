#include "Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window tests drive the real widgets, always on the offscreen platform.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize(argc, argv);
    return RUN_ALL_TESTS();
}
