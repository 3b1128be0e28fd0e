#include "MemoryRegistry.h"
#include "Shell.h"
#include "TemporaryFolder.h"
#include "uCommon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

const char* const CommandKey = "htmlfile\\shell\\open\\command";
// The ? and & mean something to a shell, so comparing this text with the recorded Parameters shows
// whether it arrives unaltered.
const char* const URL = "https://example.org/lorem?a=1&b=2";

// The fields stand in the order of the start handler's parameters, since SetUp fills them by
// position. The texts are optional so that a null pointer and an empty string stay different in a
// comparison.
struct TStartCall {
    TShellWindow Owner;
    std::optional<std::string> Operation, File, Parameters, Directory;
    int ShowCmd;
};

// Copies the characters, so a record stays valid after the handler's pointers are gone.
std::optional<std::string> Text(const char* P) {
    return P ? std::optional<std::string>(P) : std::nullopt;
}

// Files for the registered commands to name, in a folder of the test's own: a browser, one
// in a folder whose name has a blank, and in the current folder programs that a command
// naming no absolute path would reach there.
class TBrowserFiles {
public:
    TBrowserFiles() {
        for (const fs::path& File :
             {Browser(), SpacedBrowser(), Current() / "%1", Current() / "%1.exe",
              Current() / "browser.exe", Current() / "sub" / "browser.exe"}) {
            fs::create_directories(File.parent_path());
            std::ofstream(File) << "stand-in\n";
        }
        fs::create_directories(FDir / "folder.exe");
        FBefore = fs::current_path();
        fs::current_path(Current());
    }
    ~TBrowserFiles() { fs::current_path(FBefore); }
    fs::path Browser() const { return FDir / "bin" / "browser.exe"; }
    fs::path SpacedBrowser() const { return FDir / "Browser Dir" / "browser.exe"; }
    fs::path Current() const { return FDir / "current"; }
    fs::path Dir() const { return FDir; }

    // Command with {B} as the browser's path, {S} as the spaced one's and {D} as the
    // folder's; {R} as the browser's without its drive, {F} with forward slashes and {C} as
    // the current folder's drive.
    std::string Expand(std::string Command) const {
        // On Windows {R} cuts the root name off: C:\t\browser.exe has the root name C:, two
        // characters, which leaves \t\browser.exe. Where paths have no root name, {R} equals {B}
        // and {C} is empty.
        const std::pair<const char*, std::string> Tokens[] = {
            {"{B}", Browser().string()},
            {"{S}", SpacedBrowser().string()},
            {"{D}", Dir().string()},
            {"{R}", Browser().string().substr(Browser().root_name().string().size())},
            {"{F}", Browser().generic_string()},
            {"{C}", Current().root_name().string()}};
        // The 3 below is the length of each token. The search starts again from the front after a
        // replacement, so the inserted path must not contain the token itself.
        for (const auto& [Token, Text] : Tokens)
            for (auto At = Command.find(Token); At != std::string::npos; At = Command.find(Token))
                Command.replace(At, 3, Text);
        return Command;
    }

private:
    const TTemporaryFolder FFolder{"lorem-browser-launch"};
    const fs::path FDir = FFolder.Path();
    fs::path FBefore;
};

// Every lookup runs against an in-memory registry; every start is recorded, not made.
class BrowserLaunch : public testing::Test {
protected:
    bool OpenURLInBrowser(const String& Url) {
        return ::OpenURLInBrowser(Url, Memory,
                                  [this](TShellWindow Owner, const char* Operation,
                                         const char* File, const char* Parameters,
                                         const char* Directory, int Show) {
                                      Starts.push_back({Owner, Text(Operation), Text(File),
                                                        Text(Parameters), Text(Directory), Show});
                                      return srFileNotFound; // the result is not looked at
                                  });
    }

    // The empty name is that of the key's default value, which is where Windows keeps a shell
    // command.
    void SetCommand(TRegistryValue Value) {
        Memory->SetValue(rkClassesRoot, CommandKey, "", std::move(Value));
    }
    // To be called after OpenURLInBrowser. A failed opening counts as well, as
    // MissingKeyStartsNothing shows. The ASSERT leaves only this helper, but it does keep
    // Openings()[0] from being read when there is none. No open keys at the end means the key was
    // closed again, also when an exception was thrown.
    void ExpectLookedUpOnce() {
        ASSERT_EQ(Memory->Openings().size(), 1u);
        const auto& Opening = Memory->Openings()[0];
        EXPECT_EQ(Opening.Root, rkClassesRoot);
        EXPECT_EQ(Opening.Path, CommandKey);
        EXPECT_EQ(Opening.Access, raQueryValue);
        EXPECT_FALSE(Opening.CanCreate);
        EXPECT_EQ(Memory->OpenKeys(), 0);
    }

    TBrowserFiles Files;
    // Shared with the registry code through SetUp; the test keeps its own pointer to store values
    // and inspect the openings.
    std::shared_ptr<TMemoryRegistry> Memory = std::make_shared<TMemoryRegistry>();
    std::vector<TStartCall> Starts;
};

struct PathCase {
    const char* Title;
    TRegDataType Type;
    std::string Command; // as TBrowserFiles::Expand takes it
    const char* Path;    // what is started, as Command; nullptr: nothing
    // GoogleTest finds this by argument-dependent lookup and prints the title for a failing case
    // instead of the object's bytes.
    friend void PrintTo(const PathCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

// BrowserLaunch already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BrowserLaunchPath : public BrowserLaunch, public testing::WithParamInterface<PathCase> {};

// A command that starts with a quote names the program up to the next quote, any other up
// to its first blank; only an absolute path to an existing file is started.
TEST_P(BrowserLaunchPath, StartsTheAbsolutePathTheCommandNames) {
    const PathCase& Case = GetParam();
    // Expanded here and not in the table, since the paths are known only once the fixture has made
    // its folder.
    SetCommand(RegValue(Case.Type, Files.Expand(Case.Command)));
    const bool Result = OpenURLInBrowser(URL);
    ExpectLookedUpOnce();
    // True even though the handler answered srFileNotFound, and true for the commands that start
    // nothing: the result only says that a command was found.
    EXPECT_TRUE(Result);
    if (!Case.Path) {
        // The text after << is evaluated only if the expectation fails, and then Starts has a
        // first element.
        EXPECT_TRUE(Starts.empty()) << "started " << *Starts[0].File;
        return;
    }
    ASSERT_EQ(Starts.size(), 1u);
    const TStartCall& Start = Starts[0];
    EXPECT_EQ(Start.Owner, nullptr);
    EXPECT_EQ(Start.Operation, "open");
    EXPECT_EQ(Start.File, Files.Expand(Case.Path));
    // The command's own switches and its %1 are dropped: for "{S}" -osint -url "%1" the parameters
    // are still just the URL.
    EXPECT_EQ(Start.Parameters, URL) << "only the URL is passed on";
    EXPECT_EQ(Start.Directory, std::nullopt);
    EXPECT_EQ(Start.ShowCmd, scShow);
}

// A closing quote ends the path without a blank after it, as in "{B}"%1, and a tab counts as a
// blank. {S} without quotes is cut to .../Browser, which the fixture never creates. With an
// unclosed quote nothing is started, even where the rest is exactly the browser's path. The s
// suffix on the last command keeps the characters behind the NUL, which a plain literal would
// lose.
INSTANTIATE_TEST_SUITE_P(
    Commands, BrowserLaunchPath,
    testing::Values(PathCase{"QuotedWithPlaceholder", rdString, "\"{B}\" \"%1\"", "{B}"},
                    PathCase{"QuotedWithSwitches", rdString, "\"{S}\" -osint -url \"%1\"", "{S}"},
                    PathCase{"QuotedAlone", rdString, "\"{S}\"", "{S}"},
                    PathCase{"QuotedWithoutBlankAfter", rdString, "\"{B}\"%1", "{B}"},
                    PathCase{"UnquotedWithQuotedPlaceholder", rdString, "{B} \"%1\"", "{B}"},
                    PathCase{"UnquotedWithPlaceholder", rdString, "{B} %1", "{B}"},
                    PathCase{"UnquotedWithSwitches", rdString, "{B}\t-nohome %1", "{B}"},
                    PathCase{"UnquotedAlone", rdString, "{B}", "{B}"},
                    PathCase{"LeadingBlanksQuoted", rdString, " \t \"{S}\" %1", "{S}"},
                    PathCase{"LeadingBlanksUnquoted", rdString, "   {B} %1", "{B}"},
                    PathCase{"Expandable", rdExpandString, "\"{B}\" \"%1\"", "{B}"},
                    // What stands before the blank of an unquoted path with a blank: {D}/Browser.
                    PathCase{"UnquotedWithABlankInThePath", rdString, "{S} %1", nullptr},
                    // Each names a program of the current folder, which is never looked at.
                    PathCase{"RelativeName", rdString, "browser.exe \"%1\"", nullptr},
                    PathCase{"RelativePath", rdString, "sub/browser.exe %1", nullptr},
                    PathCase{"PlaceholderQuoted", rdString, "\"%1\"", nullptr},
                    PathCase{"TextBeforeTheQuotes", rdString, "run \"{B}\" %1", nullptr},
                    PathCase{"MissingFile", rdString, "\"{D}/bin/gone.exe\" \"%1\"", nullptr},
                    PathCase{"Folder", rdString, "\"{D}/folder.exe\" \"%1\"", nullptr},
                    PathCase{"VariableNotExpanded", rdExpandString, "\"%LOREM_NONE%\\b.exe\" -x",
                             nullptr},
                    PathCase{"UnclosedQuote", rdString, "\"{B} -nohome", nullptr},
                    PathCase{"UnclosedQuoteAlone", rdString, "\"{B}", nullptr},
                    PathCase{"EmptyQuotes", rdString, "\"\" {B}", nullptr},
                    PathCase{"BlanksOnly", rdString, "  \t ", nullptr},
                    // The value ends at its first NUL, inside the quotes.
                    PathCase{"EndsAtNulInTheQuotes", rdString, "\"{B}\0\" -x"s, nullptr}),
    [](const auto& Info) { return std::string(Info.param.Title); });

#ifdef _WIN32
// Paths of Windows's own forms: rooted on the current drive ({R}: {B} without its drive) or
// relative to a drive's current folder, neither absolute; {B} with forward slashes is.
INSTANTIATE_TEST_SUITE_P(
    WindowsPaths, BrowserLaunchPath,
    testing::Values(PathCase{"RootedOnTheCurrentDrive", rdString, "{R} %1", nullptr},
                    PathCase{"RelativeToTheDrivesFolder", rdString, "{C}browser.exe %1", nullptr},
                    PathCase{"ForwardSlashes", rdString, "\"{F}\" %1", "{F}"}),
    [](const auto& Info) { return std::string(Info.param.Title); });
#endif

// Command is stored as it stands, without TBrowserFiles::Expand.
struct NoCommandCase {
    const char* Title;
    TRegistryValue Command;
    friend void PrintTo(const NoCommandCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class BrowserLaunchNoCommand : public BrowserLaunch,
                               public testing::WithParamInterface<NoCommandCase> {};

// The counterpart of BlanksOnly above: blanks are a command, which gives true, while an empty text
// is none and gives false.
TEST_P(BrowserLaunchNoCommand, StartsNothingAndSaysSo) {
    SetCommand(GetParam().Command);
    EXPECT_FALSE(OpenURLInBrowser(URL));
    ExpectLookedUpOnce();
    EXPECT_TRUE(Starts.empty());
}

// In NulFirst the text ends before its first character, so it reads as empty although more bytes
// follow; {B} stays unexpanded, which makes no difference there.
INSTANTIATE_TEST_SUITE_P(Values, BrowserLaunchNoCommand,
                         testing::Values(NoCommandCase{"EmptyValue", RegValue(rdString, "")},
                                         NoCommandCase{"NulFirst",
                                                       RegValue(rdString, "\0\"{B}\""s)},
                                         NoCommandCase{"NoDefaultValue", TRegistryValue{}}),
                         [](const auto& Info) { return std::string(Info.param.Title); });

TEST_F(BrowserLaunch, MissingKeyStartsNothing) {
    EXPECT_FALSE(OpenURLInBrowser(URL));
    ExpectLookedUpOnce();
    EXPECT_TRUE(Starts.empty());
    EXPECT_FALSE(Memory->KeyExists(rkClassesRoot, CommandKey)) << "looked up, not created";
}

TEST_F(BrowserLaunch, KeyWithoutQueryAccessStartsNothing) {
    SetCommand(RegValue(rdString, Files.Expand("\"{B}\"")));
    // Taken away after the command is stored, so a startable command is there and only the missing
    // access can stop it.
    Memory->Grants = 0;
    EXPECT_FALSE(OpenURLInBrowser(URL));
    EXPECT_TRUE(Starts.empty());
}

TEST_F(BrowserLaunch, UrlIsPassedAsGiven) {
    SetCommand(RegValue(rdString, Files.Expand("\"{B}\" %1")));
    // Blanks, quotes and shell syntax must arrive as one unchanged string, neither escaped nor
    // split.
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

// An exception of another type leaves the test body and is reported by GoogleTest as a failure.
// The lookup is checked after the catch, when unwinding must already have closed the key.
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

// The quoted path would be a valid command as a string, so in WrongTypeBinary the type alone is
// refused. Unreadable has the right type and fails on reading instead. The '' in the messages is
// the empty name of the default value.
INSTANTIATE_TEST_SUITE_P(
    Values, BrowserLaunchError,
    testing::Values(
        ErrorCase{"WrongType", RegValue(rdInteger, "\1\0\0\0"s), "Invalid data type for ''"},
        ErrorCase{"WrongTypeBinary", RegValue(rdBinary, "\"/bin/b\""), "Invalid data type for ''"},
        ErrorCase{"Unreadable", TRegistryValue{TRegistryValue::Unreadable, rdString, "\"/bin/b\""},
                  "Failed to get data for ''"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

} // namespace
