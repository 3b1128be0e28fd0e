#include "Shell.h"
#include "ProcessProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

class ShellExecuteTest : public testing::Test {
protected:
    TTempDir Dir;
};

TEST_F(ShellExecuteTest, StartsTheFileDetachedWithTheParametersAsItsOneArgument) {
    const TLeakyFds Leaky;
    TProbeScript Probe(Dir.Path() + "/bin dir/probe.sh", Dir.Path() + "/report", Leaky.Fds());
    // A shell would run the touch and split, glob and unquote the rest.
    const std::string Marker = Dir.Path() + "/ran-a-shell";
    const std::string Parameters =
        "http://example.org/a b?x=1&y=$(touch " + Marker + ");'q'\"z\" *";

    const HINSTANCE Result =
        ShellExecuteA(nullptr, "open", Probe.Path().c_str(), Parameters.c_str(), nullptr, SW_SHOW);
    EXPECT_GT(Result, 32);
    EXPECT_FALSE(HasChildren()) << "the go-between is reaped, the program is not ours";

    const auto Report = Probe.WaitForReport();
    ASSERT_TRUE(Report);
    EXPECT_TRUE(ProcessRunning(Report->Pid)) << "the call returned while the program runs";
    EXPECT_EQ(Report->Args, std::vector<std::string>{Parameters});
    EXPECT_NE(Report->ParentPid, getpid());
    EXPECT_NE(Report->Session, getsid(0));
    EXPECT_TRUE(Report->InheritedFds.empty());
    EXPECT_EQ(Report->WorkingDir, std::filesystem::current_path().string());
    EXPECT_FALSE(FileExists(Marker));
    Probe.Release();
    EXPECT_FALSE(HasChildren());
}

TEST_F(ShellExecuteTest, EmptyParametersPassNoArgument) {
    for (const char* Parameters : {static_cast<const char*>(nullptr), ""}) {
        TTempDir Reports;
        TProbeScript Probe(Dir.Path() + "/probe.sh", Reports.Path(), {});
        ASSERT_GT(ShellExecuteA(nullptr, nullptr, Probe.Path().c_str(), Parameters, "", SW_SHOW),
                  32);
        const auto Report = Probe.WaitForReport();
        ASSERT_TRUE(Report);
        EXPECT_TRUE(Report->Args.empty());
    }
}

TEST_F(ShellExecuteTest, RunsInTheGivenDirectory) {
    TProbeScript Probe(Dir.Path() + "/probe.sh", Dir.Path() + "/report", {});
    WriteTextFile(Dir.Path() + "/work/x", "");
    const std::string Work = Dir.Path() + "/work";
    ASSERT_GT(ShellExecuteA(nullptr, "open", Probe.Path().c_str(), "u", Work.c_str(), SW_SHOW), 32);
    const auto Report = Probe.WaitForReport();
    ASSERT_TRUE(Report);
    EXPECT_EQ(Report->WorkingDir, Work);
}

struct FailureCase {
    const char* Title;
    const char* Operation;
    const char* File; // under the test's folder, unless empty
    const char* Directory;
    HINSTANCE Expected;
    friend void PrintTo(const FailureCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class ShellExecuteFailure : public ShellExecuteTest,
                            public testing::WithParamInterface<FailureCase> {};

TEST_P(ShellExecuteFailure, StartsNothingAndSaysNothing) {
    const FailureCase& Case = GetParam();
    WriteTextFile(Dir.Path() + "/plain.txt", "not a program\n");
    WriteTextFile(Dir.Path() + "/noformat", "neither a binary nor a script\n", true);
    TProbeScript Probe(Dir.Path() + "/probe.sh", Dir.Path() + "/report", {});
    const std::string File = *Case.File ? Dir.Path() + "/" + Case.File : "";

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const HINSTANCE Result = ShellExecuteA(nullptr, Case.Operation, File.c_str(),
                                           "http://example.org/", Case.Directory, SW_SHOW);
    const std::string Out = testing::internal::GetCapturedStdout();
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Result, Case.Expected);
    EXPECT_EQ(Out, "");
    EXPECT_EQ(Err, "");
    EXPECT_FALSE(HasChildren());
    EXPECT_FALSE(Probe.Reported());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ShellExecuteFailure,
    testing::Values(FailureCase{"EmptyPath", "open", "", nullptr, SE_ERR_FNF},
                    FailureCase{"MissingFile", "open", "missing", nullptr, SE_ERR_FNF},
                    FailureCase{"MissingFolder", "open", "nowhere/b", nullptr, SE_ERR_FNF},
                    FailureCase{"FileAsFolder", "open", "plain.txt/b", nullptr, SE_ERR_PNF},
                    FailureCase{"NotExecutable", "open", "plain.txt", nullptr, SE_ERR_ACCESSDENIED},
                    FailureCase{"Folder", "open", "report", nullptr, SE_ERR_ACCESSDENIED},
                    FailureCase{"NoKnownFormat", "open", "noformat", nullptr, ERROR_BAD_FORMAT},
                    FailureCase{"MissingDirectory", "open", "probe.sh", "/nonexistent/dir",
                                SE_ERR_FNF},
                    FailureCase{"OtherVerb", "print", "probe.sh", nullptr, SE_ERR_NOASSOC}),
    [](const auto& Info) { return std::string(Info.param.Title); });

TEST(ShellExecuteHandlerTest, ReplacesTheStartAndCanBePutBack) {
    std::string Seen;
    SetShellExecuteHandler(
        [&](HWND, const char* Operation, const char* File, const char*, const char*, int Show) {
            Seen = std::string(Operation) + " " + File + " " + std::to_string(Show);
            return HINSTANCE(33);
        });
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "/nonexistent", nullptr, nullptr, SW_SHOW), 33);
    EXPECT_EQ(Seen, "open /nonexistent 5");
    SetShellExecuteHandler(nullptr);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "/nonexistent", nullptr, nullptr, SW_SHOW),
              SE_ERR_FNF);
}

} // namespace
