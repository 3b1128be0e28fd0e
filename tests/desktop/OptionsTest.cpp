// The program's options as a shell user gives them: on a desktop and without a display, what
// it prints, how it ends, and, for --copy, what another program then reads from the clipboard.
// A window that opened would keep the program running, so every case that returns at once
// has shown none.

#include "DesktopSession.h"

#include "FillText.h"
#include "Proc.h"
#include "SourceText.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace std::chrono_literals;

namespace {

struct OptionCase {
    const char* Name;
    std::vector<std::string> Arguments;
    int Status;
    std::string Out; // exactly, or with "..." at the end only its start
    std::string Err;
};

void PrintTo(const OptionCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

std::string FillText(std::int32_t Amount) {
    return std::string(GenerateFillText(SourceText, Amount).View());
}

std::string Refused(const std::string& What) {
    return "lorem-filler: " + What + "; see 'lorem-filler --help'\n";
}

std::string NotANumber(const std::string& Option, const std::string& Text) {
    return Refused("option '" + Option +
                   "' needs a number of characters from 0 to 2147483647, not '" + Text + "'");
}

testing::AssertionResult Matches(const std::string& Got, const std::string& Want) {
    if (Want.ends_with("...") ? Got.starts_with(Want.substr(0, Want.size() - 3)) : Got == Want)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got \"" << Got << "\", want \"" << Want << "\"";
}

// The same answers with a display and without one.
const OptionCase Cases[] = {
    {"Help", {"--help"}, 0, "Usage: lorem-filler [OPTION]\n...", ""},
    {"Version", {"--version"}, 0, "Lorem Filler 1.0.0.0\nCopyright (C) 2008 ...", ""},
    {"PrintNone", {"--print", "0"}, 0, "", ""},
    {"PrintOne", {"--print", "1"}, 0, ".", ""},
    {"PrintSome", {"--print", "100"}, 0, FillText(100), ""},
    {"PrintJoined", {"--print=19304"}, 0, FillText(19304), ""},
    {"Unknown", {"--bogus"}, 2, "", Refused("unknown option '--bogus'")},
    {"File", {"foo.txt"}, 2, "", Refused("unexpected argument 'foo.txt'")},
    {"Extra", {"--version", "now"}, 2, "", Refused("unexpected argument 'now'")},
    {"NoAmount",
     {"--print"},
     2,
     "",
     Refused("option '--print' needs a number of characters, from 0 to 2147483647")},
    {"Word", {"--print", "abc"}, 2, "", NotANumber("--print", "abc")},
    {"Negative", {"--print", "-1"}, 2, "", NotANumber("--print", "-1")},
    {"TooMany", {"--print", "2147483648"}, 2, "", NotANumber("--print", "2147483648")},
    {"CopyWord", {"--copy", "ten"}, 2, "", NotANumber("--copy", "ten")},
};

class OptionsSession : public DesktopSession {
protected:
    RunResult Run(const std::vector<std::string>& Arguments, bool WithDisplay = true) const {
        std::vector<std::string> Argv = {LOREM_FILLER_PROGRAM};
        Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
        // A desktop session's own runtime folder, which Qt asks for.
        const std::string RuntimeDir = SessionDir() + "/runtime";
        std::filesystem::create_directories(RuntimeDir);
        std::filesystem::permissions(RuntimeDir, std::filesystem::perms::owner_all);
        std::vector<std::string> Env = WithVariables(ToolEnv(), {"XDG_RUNTIME_DIR=" + RuntimeDir});
        if (!WithDisplay)
            std::erase_if(Env, [](const std::string& V) { return V.starts_with("DISPLAY="); });
        return RunTool(Argv, Env, 10s);
    }
};

class OptionsOnDesktop : public OptionsSession, public testing::WithParamInterface<OptionCase> {};

TEST_P(OptionsOnDesktop, AnswerWithoutAWindow) {
    for (const bool WithDisplay : {true, false}) {
        SCOPED_TRACE(WithDisplay ? "with a display" : "without a display");
        const RunResult Result = Run(GetParam().Arguments, WithDisplay);
        EXPECT_EQ(Result.Status, GetParam().Status) << Result.Err;
        EXPECT_TRUE(Matches(Result.Out, GetParam().Out));
        EXPECT_TRUE(Matches(Result.Err, GetParam().Err));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsOnDesktop, testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using OptionsTest = OptionsSession;

TEST_F(OptionsTest, PrintWritesTheTextByteForByte) {
    for (const std::int32_t Amount : {19303, 3000000, 1048563 * 3 + 7}) {
        const RunResult Result = Run({"--print", std::to_string(Amount)}, false);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        ASSERT_EQ(Result.Out.size(), std::size_t(Amount));
        EXPECT_TRUE(Result.Out == FillText(Amount)) << Amount;
    }
}

// --print into each kind of output a shell hands it: the text byte for byte after what the
// output held where it can be written, and one line and status 1 where it cannot (the program
// ends by SIGPIPE, as any writer, where the reader has gone and the signal is not ignored). $P
// is the program, $N the amount, $F a file on disk and $S one on tmpfs.
struct PrintCase {
    const char* Name;
    const char* Command;
    std::int32_t Amount;
    // What the output ($F or $S) holds before and after the text; no file for a null Before.
    const char* Before;
    const char* After;
    int Status;
    std::string Err;
};

void PrintTo(const PrintCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

std::string CannotWrite(const std::string& Why) {
    return "lorem-filler: cannot write the text: " + Why + "\n";
}

const PrintCase PrintCases[] = {
    {"IntoAFile", R"("$P" --print $N > "$F")", 3000000, "", "", 0, ""},
    {"IntoATmpfsFile", R"("$P" --print $N > "$S")", 3000000, "", "", 0, ""},
    {"AppendedToAFile", R"(printf 'was there' > "$S"; "$P" --print $N >> "$S")", 3000000,
     "was there", "", 0, ""},
    {"AfterOthersInAFile", R"({ printf 'abc'; "$P" --print $N; printf 'def'; } > "$S")",
     1048563 * 3 + 7, "abc", "def", 0, ""},
    {"ThroughAPipe", R"("$P" --print $N | cat > "$F")", 1048563 * 3 + 7, "", "", 0, ""},
    {"IntoNothing", R"("$P" --print $N > /dev/null)", 3000000, nullptr, nullptr, 0, ""},
    {"IntoAFullDevice", R"("$P" --print $N > /dev/full)", 100, nullptr, nullptr, 1,
     CannotWrite("No space left on device")},
    {"IntoAClosedOutput", R"("$P" --print $N >&-)", 100, nullptr, nullptr, 1,
     CannotWrite("Bad file descriptor")},
    {"ToAReaderGoneIgnoringTheSignal",
     R"(trap '' PIPE; { "$P" --print $N; echo $? > "$F"; } | head -c 10 > /dev/null; exit $(cat "$F"))",
     100000000, nullptr, nullptr, 1, CannotWrite("Broken pipe")},
    {"ToAReaderGone",
     R"({ "$P" --print $N; echo $? > "$F"; } | head -c 10 > /dev/null; exit $(cat "$F"))",
     100000000, nullptr, nullptr, 128 + SIGPIPE, ""},
};

class PrintOutputs : public OptionsSession, public testing::WithParamInterface<PrintCase> {};

TEST_P(PrintOutputs, HoldTheTextOrSayWhyNot) {
    const PrintCase& Case = GetParam();
    const std::string File = SessionDir() + "/printed.txt";
    const std::string OnTmpfs = "/dev/shm/lorem-filler-print-test-" + std::to_string(getpid());
    const RunResult Result = RunTool(
        {"/bin/sh", "-c", Case.Command},
        WithVariables(ToolEnv(), {"P=" LOREM_FILLER_PROGRAM, "N=" + std::to_string(Case.Amount),
                                  "F=" + File, "S=" + OnTmpfs}),
        60s);
    std::string Written;
    for (const std::string& Path : {File, OnTmpfs}) {
        std::ifstream In(Path, std::ios::binary);
        if (In)
            Written = std::string(std::istreambuf_iterator<char>(In), {});
        std::filesystem::remove(Path);
    }
    EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
    EXPECT_EQ(Result.Err, Case.Err);
    if (Case.Before) {
        const std::string Want = Case.Before + FillText(Case.Amount) + Case.After;
        ASSERT_EQ(Written.size(), Want.size());
        EXPECT_TRUE(Written == Want);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, PrintOutputs, testing::ValuesIn(PrintCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The options answer at the cost of a small program: --print, held by a reader that takes
// nothing, has loaded nothing of the window's toolkit, nor the window's part of the program.
TEST_F(OptionsTest, PrintLoadsNothingOfTheWindow) {
    int Pipe[2];
    ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    const char* const Argv[] = {LOREM_FILLER_PROGRAM, "--print", "100000000", nullptr};
    pid_t Printer = -1;
    ASSERT_EQ(posix_spawn(&Printer, LOREM_FILLER_PROGRAM, &Actions, nullptr,
                          const_cast<char* const*>(Argv), environ),
              0);
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    // Asleep in a write to the full pipe, with all it loads loaded.
    char First = 0;
    ASSERT_EQ(read(Pipe[0], &First, 1), 1);
    const bool Blocked = WaitUntil([&] {
        const auto Call = BlockedCall(Printer);
        const auto Stat = ProcStat(Printer);
        return Call && Call->First == STDOUT_FILENO && Stat && Stat->State == 'S' &&
               (Call->Number == SYS_write || Call->Number == SYS_writev ||
                Call->Number == SYS_vmsplice || Call->Number == SYS_splice);
    });
    const std::string Mapped = ProcFile(Printer, "maps");
    kill(Printer, SIGKILL);
    waitpid(Printer, nullptr, 0);
    close(Pipe[0]);
    ASSERT_TRUE(Blocked) << "the writer did not wait on the full pipe";
    ASSERT_TRUE(Contains(Mapped, "libc.so"));
    EXPECT_FALSE(Contains(Mapped, "libQt6"));
    EXPECT_FALSE(Contains(Mapped, "lorem-filler-window"));
}

// The command returns (Run gives it 10 s; bench/PrintBench.cpp times it), and the text stays
// on the clipboard after it, whole, for as many reads as a user makes, until another program
// takes the clipboard.
TEST_F(OptionsTest, CopyLeavesTheTextOnTheClipboard) {
    for (const std::int32_t Amount : {1, 5000, 3000000}) {
        const RunResult Result = Run({"--copy", std::to_string(Amount)});
        ASSERT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_EQ(Result.Out + Result.Err, "");
        const std::string Want = FillText(Amount);
        EXPECT_TRUE(ReadClipboard() == Want) << Amount;
        EXPECT_TRUE(HoldsThroughout([&] { return ReadClipboard() == Want; }, 1s))
            << Amount << ", read again for a second";
    }
    OfferClipboard("someone else's");
    EXPECT_EQ(ReadClipboard(), "someone else's");
}

// As Generate with 0 does, --copy 0 puts nothing on the clipboard: what was there stays.
TEST_F(OptionsTest, CopyNoneLeavesTheClipboard) {
    OfferClipboard("what was there");
    const RunResult Result = Run({"--copy", "0"});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(ReadClipboard(), "what was there");
}

// --copy shows no window: what it lacks is a clipboard to put the text on.
TEST_F(OptionsTest, CopyWithoutADisplaySaysSoInOneLine) {
    const RunResult Result = Run({"--copy", "10"}, false);
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Out, "");
    EXPECT_TRUE(Contains(Result.Err, "no display to put the text on the clipboard of"));
    EXPECT_FALSE(Contains(Result.Err, "window"));
    EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
}

} // namespace
