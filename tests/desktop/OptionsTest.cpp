// The program's options as a shell user gives them: on a desktop and without a display, what
// it prints, how it ends, and, for --copy, what another program then reads from the clipboard.
// A window that opened would keep the program running, so every case that returns at once
// has shown none.

#include "DesktopSession.h"

#include "FillText.h"
#include "SourceText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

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

class OptionsOnDesktop : public DesktopSession, public testing::WithParamInterface<OptionCase> {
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

using OptionsTest = OptionsOnDesktop;

TEST_F(OptionsTest, PrintWritesTheTextByteForByte) {
    for (const std::int32_t Amount : {19303, 3000000, 1048563 * 3 + 7}) {
        const RunResult Result = Run({"--print", std::to_string(Amount)}, false);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        ASSERT_EQ(Result.Out.size(), std::size_t(Amount));
        EXPECT_TRUE(Result.Out == FillText(Amount)) << Amount;
    }
}

// The command returns at once, and the text stays on the clipboard after it, whole, for as
// many reads as a user makes, until another program takes the clipboard.
TEST_F(OptionsTest, CopyLeavesTheTextOnTheClipboard) {
    for (const std::int32_t Amount : {1, 5000, 3000000}) {
        const auto Start = std::chrono::steady_clock::now();
        const RunResult Result = Run({"--copy", std::to_string(Amount)});
        EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s);
        ASSERT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_EQ(Result.Out + Result.Err, "");
        const std::string Want = FillText(Amount);
        EXPECT_TRUE(ReadClipboard() == Want) << Amount;
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(ReadClipboard() == Want) << Amount << ", a second later";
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

TEST_F(OptionsTest, CopyWithoutADisplaySaysSoInOneLine) {
    const RunResult Result = Run({"--copy", "10"}, false);
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Out, "");
    EXPECT_TRUE(Contains(Result.Err, "no display to show the window on"));
    EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
}

} // namespace
