#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace std::chrono_literals;

// A program started by a desktop test. It dies with the test process (even when that
// one is killed), and stopping it also stops whatever it started in its process group.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> Argv;
        std::vector<std::string> Env;
        std::string StdinPath = "/dev/null";
        std::string StdoutPath = "/dev/null";
        std::string StderrPath = "/dev/null";
        // Passed on open under its own number (Xvfb's -displayfd).
        int InheritedFd = -1;
    };

    ChildProcess() = default;
    explicit ChildProcess(const Options& Start);
    ChildProcess(ChildProcess&& Other) noexcept;
    ChildProcess& operator=(ChildProcess&& Other) noexcept;
    ~ChildProcess();

    pid_t Pid() const { return FPid; }
    bool Running();
    // The exit status, or nothing if it is still running after Timeout. A process killed
    // by a signal gives 128 + the signal's number.
    std::optional<int> WaitFor(std::chrono::milliseconds Timeout);
    // Asks politely, then kills the whole group; always reaps.
    void Stop();

private:
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

struct RunResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs a short-lived tool to its end and returns what it printed. A tool still running
// after Timeout is killed and reported as such in the exception.
RunResult RunTool(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
                  std::chrono::milliseconds Timeout = 15s);
