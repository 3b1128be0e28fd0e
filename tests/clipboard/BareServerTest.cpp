#include "ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// An X server with no other client resets whenever its last client leaves, as the one that
// xvfb-run starts does. The program asks whether the server answers before the toolkit
// connects; the window must come up at every start all the same. Nothing else talks to the
// server while the program starts.
TEST(BareXServer, TheWindowComesUpAtEveryStart) {
    TProgramOnX Session;
    ASSERT_TRUE(Session.StartServer());
    for (int Start = 1; Start <= 40; ++Start) {
        ChildProcess Program = StartOn(Session.Display(), {LOREM_PROGRAM});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(Program.Running()) << "start " << Start;
        const auto Found = Shell("xdotool search --name '^Lorem Filler$'");
        ASSERT_TRUE(Found && !Found->empty()) << "no window at start " << Start;
    }
}

} // namespace
