#include "ProcessProbe.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace {

// Starts the script as a program of its own, its output going nowhere.
pid_t Start(const std::string& Path) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    char* const Argv[] = {const_cast<char*>(Path.c_str()), nullptr};
    pid_t Pid = -1;
    const int Error = posix_spawn(&Pid, Path.c_str(), &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    return Error == 0 ? Pid : -1;
}

// Whether the process ends by itself; one that is still there after a generous bound
// against hanging is killed.
bool EndsByItself(pid_t Pid) {
    if (WaitUntil([&] { return waitpid(Pid, nullptr, WNOHANG) == Pid; }, std::chrono::seconds(60),
                  std::chrono::milliseconds(10)))
        return true;
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    return false;
}

struct ReleaseCase {
    const char* Title;
    bool ReleaseBeforeStart;
    friend void PrintTo(const ReleaseCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class ProbeRelease : public testing::TestWithParam<ReleaseCase> {};

// A release must reach the script whenever it comes: a script left waiting would hold
// the test's output open for ever.
TEST_P(ProbeRelease, EndsTheScriptWheneverItComes) {
    TTemporaryFolder Dir;
    TProbeScript Probe(Dir.Path() + "/probe.sh", Dir.Path() + "/report", {});
    if (GetParam().ReleaseBeforeStart)
        Probe.Release();
    const pid_t Script = Start(Probe.Path());
    ASSERT_GT(Script, 0);
    if (!GetParam().ReleaseBeforeStart) {
        ASSERT_TRUE(Probe.WaitForReport());
        Probe.Release();
    }
    EXPECT_TRUE(EndsByItself(Script));
    EXPECT_TRUE(Probe.Reported());
}

INSTANTIATE_TEST_SUITE_P(Moments, ProbeRelease,
                         testing::Values(ReleaseCase{"BeforeTheScriptStarts", true},
                                         ReleaseCase{"AfterItReported", false}),
                         [](const auto& Info) { return std::string(Info.param.Title); });

} // namespace
