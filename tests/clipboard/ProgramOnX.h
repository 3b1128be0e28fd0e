#pragma once

// The built program on an X server of its own (no window manager), with a text generated the way
// a user does it: type the amount into its box, click Generate.

#include "ChildProcess.h"
#include "String.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The largest piece the program sends a text in, on a server with BIG-REQUESTS (Xvfb's), and the
// largest text it sends in one property; and the first piece of a text sent in pieces.
constexpr std::size_t PieceSize = std::size_t(1) << 20;
constexpr std::size_t FirstPieceSize = std::size_t(64) << 10;

// Starts Argv on Display with this process's environment otherwise, its output on this
// process's standard error.
ChildProcess StartOn(const std::string& Display, const std::vector<std::string>& Argv);

// Runs a shell command on the test's display; its standard output, or nothing if it failed.
std::optional<std::string> Shell(const std::string& Command);

// The program's memory and descriptors, as any other process can read them.
struct TMemoryProbe {
    pid_t Pid;
    double Field(const char* Name) const;
    // The program's proportional share of memory (Pss): a page mapped many times, as a text
    // mapped from a repeated block maps its pages, counts once, where the resident size counts
    // it for each mapping.
    double Pss() const;
    // Starts watching the highest share afresh, sampled every few milliseconds; returns it now.
    double Reset() const;
    // The highest share since Reset (or now, without one), and stops watching.
    double Peak() const;
    std::size_t Descriptors() const;
};

class TProgramOnX {
public:
    // Starts the server and the program; what went wrong, or nothing.
    std::string Start();
    // Starts the server alone, with Options added to its command line; false if it did not
    // start.
    bool StartServer(const std::vector<std::string>& Options = {});
    // Starts the program again on the same server, after it ended.
    std::string StartProgram();
    // Types Amount and clicks Generate; waits until the program owns the clipboard.
    std::string Generate(std::int32_t Amount);
    // Clicks Exit; the seconds from the click (with the start of the tool that clicks) until
    // the program's process has ended, or a negative number if it could not be clicked.
    double TimeExit();
    // Ends the program (SIGTERM, as a session's end would) and leaves the server running.
    void StopProgram() { FProgram.Stop(); }
    void Stop();

    const std::string& Display() const { return FDisplay; }
    // What the server has said so far.
    const std::string& ServerLog() const { return FServerLog; }
    pid_t Pid() const { return FProgram.Pid(); }
    bool Running() { return FProgram.Running(); }
    // The program's window, as an X id in decimal.
    const std::string& Window() const { return FWindow; }
    TMemoryProbe Memory() const { return {Pid()}; }
    // Where the window's client area is on the screen.
    std::pair<int, int> Origin() const;
    // The pixels of part of the window, for telling whether it changed.
    std::string Picture(int X, int Y, int Width, int Height) const;
    // A picture of the screen under the test's output folder, named after the running test.
    void SaveScreen() const;

    double PssBeforeGenerate = 0;
    double PeakOfGenerate = 0;

private:
    ChildProcess FServer, FProgram;
    std::string FDisplay, FWindow, FServerLog;
};

// One X server and one program for the tests of a process, with 10^8 characters generated once.
class TLargeTextTest : public testing::Test {
protected:
    static constexpr std::int32_t Amount = 100000000;

    static void SetUpTestSuite();
    static void TearDownTestSuite() { Session.Stop(); }
    void SetUp() override;
    void TearDown() override;

    static const String& Expected();
    // Whether Got is the whole generated text.
    static testing::AssertionResult Whole(std::optional<std::string_view> Got);

    static inline TProgramOnX Session;
    static inline std::string Error;
};
