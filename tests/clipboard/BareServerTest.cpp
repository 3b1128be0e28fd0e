#include "ClipboardTest.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// How many connections the server's audit trail (-audit 2) shows from the process Pid.
int ConnectionsFrom(const std::string& LogPath, pid_t Pid) {
    std::ifstream Log(LogPath);
    const std::string From = " connected from local host ( uid=";
    const std::string Of = " pid=" + std::to_string(Pid) + " )";
    int Count = 0;
    for (std::string Line; std::getline(Log, Line);)
        Count += Line.find(From) != std::string::npos && Line.find(Of) != std::string::npos;
    return Count;
}

// An X server with no other client resets whenever its last client leaves, as the one that
// xvfb-run starts does. The program asks whether the server answers before the toolkit
// connects; the window must come up at every start all the same. Nothing else talks to the
// server while the program starts: the test looks for the window only once the server's audit
// trail shows both of the program's connections, the question's and the toolkit's.
TEST(BareXServer, TheWindowComesUpAtEveryStart) {
    TProgramOnX Session{LOREM_PROGRAM};
    ASSERT_TRUE(Session.StartServer({"-audit", "2"}));
    for (int Start = 1; Start <= 40; ++Start) {
        ChildProcess Program = StartOn(Session.Display(), {LOREM_PROGRAM});
        WaitUntil(
            [&] {
                return ConnectionsFrom(Session.ServerLog(), Program.Pid()) >= 2 ||
                       !Program.Running();
            },
            std::chrono::seconds(30), std::chrono::milliseconds(5));
        EXPECT_TRUE(Program.Running()) << "start " << Start;
        const auto Found = Shell("timeout 30 xdotool search --sync --name '^Lorem Filler$'");
        ASSERT_TRUE(Found && !Found->empty()) << "no window at start " << Start;
    }
}

} // namespace
