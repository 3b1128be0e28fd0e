#include "MemoryRegistry.h"
#include "Shell.h"
#include "uCommon.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::string_literals;

const char* const CommandKey = "htmlfile\\shell\\open\\command";
const char* const URL = "https://example.org/lorem?a=1&b=2";

struct TStartCall {
    TShellWindow Owner;
    std::optional<std::string> Operation, File, Parameters, Directory;
    int ShowCmd;
};

std::optional<std::string> Text(const char* P) {
    return P ? std::optional<std::string>(P) : std::nullopt;
}

// Every lookup runs against an in-memory registry; every start is recorded, not made.
class BrowserLaunch : public testing::Test {
protected:
    void SetUp() override {
        SetDefaultRegistryBackend(Memory);
        SetShellStartHandler([this](TShellWindow Owner, const char* Operation, const char* File,
                                    const char* Parameters, const char* Directory, int Show) {
            Starts.push_back(
                {Owner, Text(Operation), Text(File), Text(Parameters), Text(Directory), Show});
            return srFileNotFound; // the result is not looked at
        });
    }
    void TearDown() override {
        SetShellStartHandler(nullptr);
        SetDefaultRegistryBackend(nullptr);
    }

    void SetCommand(TRegistryValue Value) {
        Memory->SetValue(rkClassesRoot, CommandKey, "", std::move(Value));
    }
    void ExpectLookedUpOnce() {
        ASSERT_EQ(Memory->Openings().size(), 1u);
        const auto& Opening = Memory->Openings()[0];
        EXPECT_EQ(Opening.Root, rkClassesRoot);
        EXPECT_EQ(Opening.Path, CommandKey);
        EXPECT_EQ(Opening.Access, raQueryValue);
        EXPECT_FALSE(Opening.CanCreate);
        EXPECT_EQ(Memory->OpenKeys(), 0);
    }

    std::shared_ptr<TMemoryRegistry> Memory = std::make_shared<TMemoryRegistry>();
    std::vector<TStartCall> Starts;
};

struct PathCase {
    const char* Title;
    TRegistryValue Command;
    std::optional<std::string> Path; // what is started; nullopt: nothing, result False
    friend void PrintTo(const PathCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class BrowserLaunchPath : public BrowserLaunch, public testing::WithParamInterface<PathCase> {};

TEST_P(BrowserLaunchPath, StartsWhatStandsBetweenTheFirstTwoQuotes) {
    const PathCase& Case = GetParam();
    SetCommand(Case.Command);
    const bool Result = OpenURLInBrowser(URL);
    ExpectLookedUpOnce();
    if (!Case.Path) {
        EXPECT_FALSE(Result);
        EXPECT_TRUE(Starts.empty());
        return;
    }
    EXPECT_TRUE(Result);
    ASSERT_EQ(Starts.size(), 1u);
    const TStartCall& Start = Starts[0];
    EXPECT_EQ(Start.Owner, nullptr);
    EXPECT_EQ(Start.Operation, "open");
    EXPECT_EQ(Start.File, *Case.Path);
    EXPECT_EQ(Start.Parameters, URL) << "only the URL is passed on";
    EXPECT_EQ(Start.Directory, std::nullopt);
    EXPECT_EQ(Start.ShowCmd, scShow);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BrowserLaunchPath,
    testing::Values(
        PathCase{"QuotedPathAndSwitch",
                 RegValue(rdString, "\"C:\\Program Files\\Browser\\browser.exe\" -nohome"),
                 "C:\\Program Files\\Browser\\browser.exe"},
        PathCase{"QuotedPathAlone", RegValue(rdString, "\"/usr/bin/browser\""), "/usr/bin/browser"},
        PathCase{"QuotedPathAndQuotedPlaceholder",
                 RegValue(rdString, "\"/opt/b/browser\" --new-window \"%1\""), "/opt/b/browser"},
        PathCase{"UnquotedPathAndPlaceholder", RegValue(rdString, "C:\\browser.exe %1"), ""},
        PathCase{"UnquotedPathAndQuotedPlaceholder", RegValue(rdString, "C:\\browser.exe \"%1\""),
                 "%1"},
        PathCase{"NoQuotes", RegValue(rdString, "browser"), ""},
        PathCase{"SingleQuote", RegValue(rdString, "\"C:\\browser.exe -nohome"), ""},
        PathCase{"EmptyQuotes", RegValue(rdString, "\"\" -x"), ""},
        PathCase{"TextBeforeTheQuotes", RegValue(rdString, "run \"/bin/b\" x"), "/bin/b"},
        PathCase{"ExpandableAsStored", RegValue(rdExpandString, "\"%ProgramFiles%\\b.exe\" -x"),
                 "%ProgramFiles%\\b.exe"},
        PathCase{"EndsAtNul", RegValue(rdString, "\"/bin/b\0\" -x"s), ""},
        PathCase{"EmptyValue", RegValue(rdString, ""), std::nullopt},
        PathCase{"NulFirst", RegValue(rdString, "\0\"/bin/b\""s), std::nullopt},
        PathCase{"NoDefaultValue", TRegistryValue{}, std::nullopt}),
    [](const auto& Info) { return std::string(Info.param.Title); });

TEST_F(BrowserLaunch, MissingKeyStartsNothing) {
    EXPECT_FALSE(OpenURLInBrowser(URL));
    ExpectLookedUpOnce();
    EXPECT_TRUE(Starts.empty());
    EXPECT_FALSE(Memory->KeyExists(rkClassesRoot, CommandKey)) << "looked up, not created";
}

TEST_F(BrowserLaunch, KeyWithoutQueryAccessStartsNothing) {
    SetCommand(RegValue(rdString, "\"/usr/bin/browser\""));
    Memory->Grants = 0;
    EXPECT_FALSE(OpenURLInBrowser(URL));
    EXPECT_TRUE(Starts.empty());
}

TEST_F(BrowserLaunch, UrlIsPassedAsGiven) {
    SetCommand(RegValue(rdString, "\"/usr/bin/browser\" %1"));
    const std::string Odd = "http://example.org/a b?x=$(touch y);'q'\"z\"";
    EXPECT_TRUE(OpenURLInBrowser(String(Odd)));
    ASSERT_EQ(Starts.size(), 1u);
    EXPECT_EQ(Starts[0].Parameters, Odd);
}

struct ErrorCase {
    const char* Title;
    TRegistryValue Command;
    const char* Message;
    friend void PrintTo(const ErrorCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class BrowserLaunchError : public BrowserLaunch, public testing::WithParamInterface<ErrorCase> {};

TEST_P(BrowserLaunchError, ReachesTheCallerWithTheKeyReleased) {
    const ErrorCase& Case = GetParam();
    SetCommand(Case.Command);
    try {
        OpenURLInBrowser(URL);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& Error) {
        EXPECT_EQ(Error.Message().ToStdString(), Case.Message);
    }
    ExpectLookedUpOnce();
    EXPECT_TRUE(Starts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, BrowserLaunchError,
    testing::Values(
        ErrorCase{"WrongType", RegValue(rdInteger, "\1\0\0\0"s), "Invalid data type for ''"},
        ErrorCase{"WrongTypeBinary", RegValue(rdBinary, "\"/bin/b\""), "Invalid data type for ''"},
        ErrorCase{"Unreadable", TRegistryValue{TRegistryValue::Unreadable, rdString, "\"/bin/b\""},
                  "Failed to get data for ''"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

} // namespace
