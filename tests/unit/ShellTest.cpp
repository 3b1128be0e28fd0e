/*
 * Starts programs through ShellStart and StartDetached and checks that each runs apart from the
 * test process. A probe script is the program started: it reports its arguments, parent, session,
 * signals, descriptors and folder, and the test waits for that report and compares it with its own
 * state. Probe.Release comes after the checks that need the program still running. Failed starts
 * are checked by their result code and by the absence of children, output and a report.
 */
#include "Shell.h"
#include "DetachedStart.h"
#include "ProcessProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <unistd.h>

namespace {

class ShellExecuteTest : public testing::Test {
protected:
    TTemporaryFolder Dir;
};

TEST_F(ShellExecuteTest, StartsTheFileDetachedWithTheParametersAsItsOneArgument) {
    const TLeakyFds Leaky;
    // The blank in the folder's name would cut the path in two if it were ever parsed as a command
    // line.
    TProbeScript Probe(Dir.Path() + "/bin dir/probe.sh", Dir.Path() + "/report", Leaky.Fds());
    // A shell would run the touch and split, glob and unquote the rest.
    const std::string Marker = Dir.Path() + "/ran-a-shell";
    const std::string Parameters =
        "http://example.org/a b?x=1&y=$(touch " + Marker + ");'q'\"z\" *";

    // A blocked and an ignored signal, and the program's own word that no session bus runs
    // (the Qt widget set's), none of which the started program inherits.
    sigset_t Blocked, Before;
    sigemptyset(&Blocked);
    sigaddset(&Blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &Blocked, &Before);
    const auto Ignored = signal(SIGUSR2, SIG_IGN);
    SetOwnEnvironment("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const TShellResult Result =
        ShellStart(nullptr, "open", Probe.Path().c_str(), Parameters.c_str(), nullptr, scShow);
    // The environment, the signal handler and the mask are put back before the first ASSERT, which
    // leaves the test body on failure and would carry them into later tests.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    signal(SIGUSR2, Ignored);
    pthread_sigmask(SIG_SETMASK, &Before, nullptr);
    // As with ShellExecute on Windows, values up to 32 are errors.
    EXPECT_GT(Result, 32);
    EXPECT_FALSE(HasChildren()) << "the go-between is reaped, the program is not ours";

    const auto Report = Probe.WaitForReport();
    ASSERT_TRUE(Report);
    EXPECT_TRUE(ProcessRunning(Report->Pid)) << "the call returned while the program runs";
    EXPECT_EQ(Report->Args, std::vector<std::string>{Parameters});
    EXPECT_NE(Report->ParentPid, getpid());
    EXPECT_NE(Report->Session, getsid(0));
    EXPECT_TRUE(Report->InheritedFds.empty());
    // One bit per signal, signal n at bit n - 1: an inherited SIGUSR1, 10 on x86, would read
    // 0000000000000200.
    EXPECT_EQ(Report->BlockedSignals, "0000000000000000");
    // Except glibc's own two (32 and 33), which its posix_spawn leaves ignored in every
    // program it starts; no program of glibc's can use them.
    const unsigned long long GlibcInternal = 3ULL << 31;
    // The mask clears bits 31 and 32, 0x180000000; an inherited SIGUSR2, 12 on x86, would leave
    // 0x800.
    EXPECT_EQ(std::stoull(Report->IgnoredSignals, nullptr, 16) & ~GlibcInternal, 0u)
        << Report->IgnoredSignals;
    EXPECT_EQ(Report->BusAddress, "-");
    EXPECT_EQ(Report->WorkingDir, std::filesystem::current_path().string());
    EXPECT_FALSE(FileExists(Marker));
    Probe.Release();
    EXPECT_FALSE(HasChildren());
}

TEST_F(ShellExecuteTest, EmptyParametersPassNoArgument) {
    // The cast gives both elements one type; a bare nullptr beside "" would not deduce.
    for (const char* Parameters : {static_cast<const char*>(nullptr), ""}) {
        // A new report folder for each pass, so the second cannot read the first's report.
        TTemporaryFolder Reports;
        TProbeScript Probe(Dir.Path() + "/probe.sh", Reports.Path(), {});
        ASSERT_GT(ShellStart(nullptr, nullptr, Probe.Path().c_str(), Parameters, "", scShow), 32);
        const auto Report = Probe.WaitForReport();
        ASSERT_TRUE(Report);
        EXPECT_TRUE(Report->Args.empty());
    }
}

TEST_F(ShellExecuteTest, RunsInTheGivenDirectory) {
    TProbeScript Probe(Dir.Path() + "/probe.sh", Dir.Path() + "/report", {});
    // The file serves only to bring its folder into being.
    WriteTextFile(Dir.Path() + "/work/x", "");
    const std::string Work = Dir.Path() + "/work";
    ASSERT_GT(ShellStart(nullptr, "open", Probe.Path().c_str(), "u", Work.c_str(), scShow), 32);
    const auto Report = Probe.WaitForReport();
    ASSERT_TRUE(Report);
    EXPECT_EQ(Report->WorkingDir, Work);
}

// The keeper's start: a descriptor of ours at a number of its own, the standard ones on
// /dev/null, the root folder; none of our other descriptors, and never our child.
TEST_F(ShellExecuteTest, ADetachedStartGetsTheDescriptorsItIsGivenAndNoOther) {
    const TLeakyFds Leaky;
    int Pipe[2];
    ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
    // The lowest free number from 20 on, so the descriptor has to be moved to arrive as 3.
    const int Given = fcntl(Pipe[0], F_DUPFD_CLOEXEC, 20);
    ASSERT_GT(Given, 3);
    // The lowest of the leaky ones is 3 where nothing else is open.
    std::vector<int> Watched = Leaky.Fds();
    // Our own numbers are watched too: a descriptor that leaked would be open in the program under
    // the number it has here.
    Watched.insert(Watched.end(), {Given, Pipe[0], Pipe[1]});
    if (std::find(Watched.begin(), Watched.end(), 3) == Watched.end())
        Watched.push_back(3);
    TProbeScript Probe(Dir.Path() + "/probe.sh", Dir.Path() + "/report", Watched);
    // The place in the list is the number in the program: Given, at index 3, becomes descriptor 3.
    EXPECT_EQ(StartDetached({Probe.Path(), {"probe"}, "/", {-1, -1, -1, Given}}), 0);
    for (const int Fd : {Pipe[0], Pipe[1], Given})
        close(Fd);
    EXPECT_FALSE(HasChildren());
    const auto Report = Probe.WaitForReport();
    ASSERT_TRUE(Report);
    EXPECT_EQ(Report->InheritedFds, std::vector<int>{3});
    EXPECT_EQ(Report->WorkingDir, "/");
    EXPECT_NE(Report->ParentPid, getpid());
    EXPECT_NE(Report->Session, getsid(0));
    Probe.Release();
}

TEST_F(ShellExecuteTest, ADetachedStartThatFailsSaysWhy) {
    // The result is an errno value, 0 for success; a missing program and a missing folder both
    // give ENOENT.
    EXPECT_EQ(StartDetached({Dir.Path() + "/missing", {"missing"}, ""}), ENOENT);
    EXPECT_EQ(StartDetached({"/bin/sh", {"sh"}, Dir.Path() + "/no such folder"}), ENOENT);
    EXPECT_FALSE(HasChildren());
}

struct FailureCase {
    const char* Title;
    const char* Operation;
    const char* File; // under the test's folder, unless empty
    const char* Directory;
    TShellResult Expected;
    // GoogleTest finds this by argument-dependent lookup and names the case by its title in
    // messages instead of dumping its bytes.
    friend void PrintTo(const FailureCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class ShellExecuteFailure : public ShellExecuteTest,
                            public testing::WithParamInterface<FailureCase> {};

TEST_P(ShellExecuteFailure, StartsNothingAndSaysNothing) {
    const FailureCase& Case = GetParam();
    WriteTextFile(Dir.Path() + "/plain.txt", "not a program\n");
    // Executable but without a format the kernel knows, so exec fails with ENOEXEC; a shell would
    // go on to run it as a script.
    WriteTextFile(Dir.Path() + "/noformat", "neither a binary nor a script\n", true);
    TProbeScript Probe(Dir.Path() + "/probe.sh", Dir.Path() + "/report", {});
    // An empty name stays empty; with the folder put before it, EmptyPath would test a folder
    // instead.
    const std::string File = *Case.File ? Dir.Path() + "/" + Case.File : "";

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const TShellResult Result = ShellStart(nullptr, Case.Operation, File.c_str(),
                                           "http://example.org/", Case.Directory, scShow);
    // Both captures end before the checks, whose own failure messages would otherwise land in
    // them.
    const std::string Out = testing::internal::GetCapturedStdout();
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Result, Case.Expected);
    EXPECT_EQ(Out, "");
    EXPECT_EQ(Err, "");
    EXPECT_FALSE(HasChildren());
    EXPECT_FALSE(Probe.Reported());
}

// "nowhere/b" lacks its folder and counts as file not found, while "plain.txt/b" goes through a
// file and counts as path not found. The titles become part of the test names, so they must be
// unique and without blanks.
INSTANTIATE_TEST_SUITE_P(
    Starts, ShellExecuteFailure,
    testing::Values(FailureCase{"EmptyPath", "open", "", nullptr, srFileNotFound},
                    FailureCase{"MissingFile", "open", "missing", nullptr, srFileNotFound},
                    FailureCase{"MissingFolder", "open", "nowhere/b", nullptr, srFileNotFound},
                    FailureCase{"FileAsFolder", "open", "plain.txt/b", nullptr, srPathNotFound},
                    FailureCase{"NotExecutable", "open", "plain.txt", nullptr, srAccessDenied},
                    FailureCase{"Folder", "open", "report", nullptr, srAccessDenied},
                    FailureCase{"NoKnownFormat", "open", "noformat", nullptr, srBadFormat},
                    FailureCase{"MissingDirectory", "open", "probe.sh", "/nonexistent/dir",
                                srFileNotFound},
                    FailureCase{"OtherVerb", "print", "probe.sh", nullptr, srNoAssociation}),
    [](const auto& Info) { return std::string(Info.param.Title); });

} // namespace
