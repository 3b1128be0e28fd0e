#include "ProcessProbe.h"
#include "Registry.h"
#include "Shell.h"
#include "uCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

// GIO reads the desktop's applications once per process, so every scenario here runs in
// a forked child; this process itself never asks GIO anything.

namespace {

// The ? and & mean something to a shell, so the address arrives whole only where no shell gets to
// read it unquoted.
const char* const URL = "https://example.org/lorem?a=1&b=2";

// A desktop of its own: XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_DATA_DIRS (and
// XDG_CONFIG_DIRS, so that no system-wide default slips in) all inside a temp folder.
class TXdgDesktop {
public:
    TXdgDesktop() {
        // As in every desktop's MIME database, HTML is a kind of plain text: GIO falls
        // back from text/html to the program for text/plain.
        WriteTextFile(Root() + "/data-dirs/mime/subclasses", "text/html text/plain\n");
    }
    const std::string& Root() const { return FDir.Path(); }
    // Id is the file's name, by which SetDefault refers to the entry. Extra is put inside the
    // [Desktop Entry] group and brings its own line ends, as in "Terminal=true\n".
    void AddEntry(const std::string& Id, const std::string& Exec,
                  const std::string& MimeTypes = "text/html;", const std::string& Extra = "") {
        WriteTextFile(Root() + "/data/applications/" + Id,
                      "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + Exec +
                          "\nMimeType=" + MimeTypes + "\n" + Extra);
    }
    // A script at bin/Name with the entry Name.desktop.
    void AddProgram(const std::string& Name, const std::string& ExecTail,
                    const std::string& MimeTypes, const std::string& Extra = "") {
        WriteTextFile(Program(Name), "#!/bin/sh\n", true);
        AddEntry(Name + ".desktop", Program(Name) + ExecTail, MimeTypes, Extra);
    }
    std::string Program(const std::string& Name) const { return Root() + "/bin/" + Name; }
    void SetDefault(const std::string& Type, const std::string& Id) {
        // The file is written anew each time from all defaults so far, so a second call, for
        // another type, keeps the first.
        FDefaults += Type + "=" + Id + "\n";
        WriteTextFile(Root() + "/config/mimeapps.list", "[Default Applications]\n" + FDefaults);
    }
    // In the child, before anything asks GIO; the desktop's root is the current folder.
    void Enter() const {
        // A child left in another folder must not go on: the cases with relative paths would find
        // no program there and pass for the wrong reason.
        if (chdir(Root().c_str()) != 0)
            std::abort();
        setenv("XDG_CONFIG_HOME", (Root() + "/config").c_str(), 1);
        // Nothing is ever written to config-dirs; the variable only hides the system's own
        // defaults. Likewise data-dirs holds no applications, just the MIME subclasses.
        setenv("XDG_CONFIG_DIRS", (Root() + "/config-dirs").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root() + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (Root() + "/data-dirs").c_str(), 1);
    }

private:
    TTemporaryFolder FDir;
    std::string FDefaults;
};

// Exec separates its arguments at spaces, so a path such as "/tmp/x/bin dir/browser.sh" needs
// quotes to stay one word. Other special characters are not handled.
std::string ExecPath(const std::string& Path) {
    return Path.find(' ') == std::string::npos ? Path : "\"" + Path + "\"";
}

// What TRegistry shows of the desktop's HTML command, as the browser launch opens it.
std::string ReadHtmlCommand() {
    TRegistry Registry;
    Registry.SetRootKey(rkClassesRoot);
    Registry.SetAccess(raQueryValue);
    // The marker cannot be taken for a command, since the commands expected here begin with a
    // quotation mark.
    if (!Registry.OpenKey("\\htmlfile\\shell\\open\\command", false))
        return "<absent>";
    return Registry.ReadString("").ToStdString();
}

// What Visit does on the desktop entered: the command it reads, its result and how many
// programs it starts.
std::string VisitOutcome() {
    // The launcher passed in only counts its calls, so no program runs, and a start that should
    // not happen shows in the string even where the result is 0.
    int Starts = 0;
    const std::string Command = ReadHtmlCommand();
    const bool Result =
        OpenURLInBrowser(URL, SystemRegistryBackend(),
                         [&](TShellWindow, const char*, const char*, const char*, const char*,
                             int) { return ++Starts, TShellResult(42); });
    return Command + " result=" + std::to_string(Result) + " starts=" + std::to_string(Starts);
}

// ExecTail and ValueTail are what follows the program in Exec and in the command read back. Both
// bring their own leading space, so an empty ValueTail also demands that no blank is left at the
// end.
struct ValueCase {
    const char* Title;
    const char* ScriptDir;
    const char* ExecTail;
    bool ByName; // Exec names the program without its folder, found on PATH
    const char* ValueTail;
    friend void PrintTo(const ValueCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class DesktopHtmlCommand : public testing::TestWithParam<ValueCase> {};

TEST_P(DesktopHtmlCommand, IsTheQuotedAbsolutePathAndTheRestWithoutFieldCodes) {
    const ValueCase& Case = GetParam();
    TXdgDesktop Desktop;
    const std::string Folder = Desktop.Root() + "/" + Case.ScriptDir;
    const std::string Script = Folder + "/browser.sh";
    WriteTextFile(Script, "#!/bin/sh\n", true);
    // By name, Exec holds just browser.sh, yet the value expected is the same absolute path as
    // otherwise.
    Desktop.AddEntry("lorem-browser.desktop",
                     (Case.ByName ? "browser.sh" : ExecPath(Script)) + Case.ExecTail);
    Desktop.SetDefault("text/html", "lorem-browser.desktop");

    const auto Value = RunInChild([&] {
        Desktop.Enter();
        // The folder goes in front of the old PATH, so this script is found before any other of
        // that name.
        if (Case.ByName)
            setenv("PATH", (Folder + ":" + std::getenv("PATH")).c_str(), 1);
        return ReadHtmlCommand();
    });
    ASSERT_TRUE(Value);
    // The program is expected in quotes even where its path has no space.
    EXPECT_EQ(*Value, "\"" + Script + "\"" + Case.ValueTail);
}

// In FieldCodesAndQuotes, %u goes from the middle of its word and leaves "--url=", %% becomes a
// single %, and %F goes together with the blank before it, while the quoted argument stays as
// written.
INSTANTIATE_TEST_SUITE_P(Entries, DesktopHtmlCommand,
                         testing::Values(ValueCase{"PathAlone", "bin", " %u", false, ""},
                                         ValueCase{"SpaceAndSwitches", "bin dir",
                                                   " --new-window %u", false, " --new-window"},
                                         ValueCase{"FieldCodesAndQuotes", "bin",
                                                   " --profile \"my profile\" --url=%u %%x %F",
                                                   false, " --profile \"my profile\" --url= %x"},
                                         ValueCase{"FoundOnPath", "bin", " %U", true, ""}),
                         [](const auto& Info) { return std::string(Info.param.Title); });

TEST(DesktopRegistryTest, OnlyTheHtmlCommandKeyExistsAndOnlyForReading) {
    TXdgDesktop Desktop;
    const std::string Script = Desktop.Root() + "/bin/browser.sh";
    WriteTextFile(Script, "#!/bin/sh\n", true);
    Desktop.AddEntry("lorem-browser.desktop", Script + " %u");
    Desktop.SetDefault("text/html", "lorem-browser.desktop");

    const auto Seen = RunInChild([&] {
        Desktop.Enter();
        std::ostringstream Out;
        // Each attempt gets a fresh TRegistry, so a key opened by one cannot influence the next.
        // The bool prints as 1 or 0.
        auto Opens = [&](const char* Title, TRegRoot Root, const char* Key, TRegAccess Access,
                         bool CanCreate = false) {
            TRegistry Registry;
            Registry.SetRootKey(Root);
            Registry.SetAccess(Access);
            Out << Title << "=" << Registry.OpenKey(Key, CanCreate) << "\n";
        };
        Opens("query", rkClassesRoot, "\\htmlfile\\shell\\open\\command", raQueryValue);
        // Key names match whatever their case, and a backslash at the end makes no difference.
        Opens("otherCase", rkClassesRoot, "\\HTMLFile\\Shell\\Open\\Command\\", raQueryValue);
        Opens("read", rkClassesRoot, "\\htmlfile\\shell\\open\\command", raRead);
        Opens("write", rkClassesRoot, "\\htmlfile\\shell\\open\\command", raAllAccess);
        Opens("otherRoot", rkCurrentUser, "\\htmlfile\\shell\\open\\command", raRead);
        Opens("otherVerb", rkClassesRoot, "\\htmlfile\\shell\\print\\command", raRead);
        Opens("parent", rkClassesRoot, "\\htmlfile\\shell\\open", raRead);
        // Even with leave to create it, a key that does not exist stays closed.
        Opens("create", rkClassesRoot, "\\htmlfile\\shell\\edit\\command", raRead, true);

        TRegistry Registry;
        Registry.SetRootKey(rkClassesRoot);
        Registry.SetAccess(raQueryValue);
        Registry.OpenKey("\\htmlfile\\shell\\open\\command", false);
        // Only the key's unnamed value carries the command; any other name reads as empty.
        Out << "named=[" << Registry.ReadString("Name").View() << "]\n";
        return Out.str();
    });
    ASSERT_TRUE(Seen);
    EXPECT_EQ(*Seen, "query=1\notherCase=1\nread=1\nwrite=0\notherRoot=0\notherVerb=0\n"
                     "parent=0\ncreate=0\nnamed=[]\n");
}

// Setup fills the desktop in the parent, before the child enters it. A plain function pointer is
// enough, as the lambdas below capture nothing.
struct NoDefaultCase {
    const char* Title;
    void (*Setup)(TXdgDesktop&);
    friend void PrintTo(const NoDefaultCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class DesktopWithoutHtmlProgram : public testing::TestWithParam<NoDefaultCase> {};

TEST_P(DesktopWithoutHtmlProgram, OpensNothing) {
    TXdgDesktop Desktop;
    GetParam().Setup(Desktop);
    const auto Seen = RunInChild([&] {
        Desktop.Enter();
        return VisitOutcome();
    });
    ASSERT_TRUE(Seen);
    // Three things at once: no command is shown, the call reports failure, and the launcher was
    // not reached.
    EXPECT_EQ(*Seen, "<absent> result=0 starts=0");
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopWithoutHtmlProgram,
    testing::Values(
        NoDefaultCase{"NothingInstalled", [](TXdgDesktop&) {}},
        NoDefaultCase{"DefaultEntryMissing",
                      [](TXdgDesktop& D) { D.SetDefault("text/html", "absent.desktop"); }},
        NoDefaultCase{"ProgramMissing",
                      [](TXdgDesktop& D) {
                          D.AddEntry("gone.desktop", D.Root() + "/nowhere/browser %u");
                          D.SetDefault("text/html", "gone.desktop");
                      }},
        NoDefaultCase{"DefaultOnlyForText",
                      [](TXdgDesktop& D) {
                          // GIO itself would offer this editor for HTML, through the subclass that
                          // TXdgDesktop declares. The case expects that fallback to be turned
                          // down, or web addresses would open in a text editor.
                          WriteTextFile(D.Root() + "/bin/editor", "#!/bin/sh\n", true);
                          D.AddEntry("editor.desktop", D.Root() + "/bin/editor %f", "text/plain;");
                          D.SetDefault("text/plain", "editor.desktop");
                      }},
        // As vim's entry has it.
        NoDefaultCase{"TerminalEditorForText",
                      [](TXdgDesktop& D) {
                          D.AddProgram("vim", " %F", "text/plain;", "Terminal=true\n");
                          D.SetDefault("text/plain", "vim.desktop");
                      }},
        NoDefaultCase{"TerminalBrowser",
                      [](TXdgDesktop& D) {
                          D.AddProgram("lynx", " %U", "text/html;x-scheme-handler/https;",
                                       "Terminal=true\n");
                          // Both defaults name the same program, so turning it down as the https
                          // handler and then trying the one for text/html leads to the terminal
                          // again.
                          D.SetDefault("x-scheme-handler/https", "lynx.desktop");
                          D.SetDefault("text/html", "lynx.desktop");
                      }},
        NoDefaultCase{"NoneTakesAddresses",
                      [](TXdgDesktop& D) {
                          // One program takes only local files (%f), the other has no field code
                          // at all, so neither says that it accepts an address.
                          D.AddProgram("fetch", " %f", "x-scheme-handler/https;");
                          D.AddProgram("viewer", "", "text/html;");
                          D.SetDefault("x-scheme-handler/https", "fetch.desktop");
                          D.SetDefault("text/html", "viewer.desktop");
                      }}),
    [](const auto& Info) { return std::string(Info.param.Title); });

struct CurrentFolderCase {
    const char* Title;
    const char* Program; // as Exec names it
    const char* Path;    // PATH, {} for the system's; nullptr: unset
    friend void PrintTo(const CurrentFolderCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class DesktopProgramInTheCurrentFolder : public testing::TestWithParam<CurrentFolderCase> {};

// Where Exec names its program by a relative path, or by a name that only a PATH entry
// meaning the current folder finds (empty, ".", or GLib's default when PATH is unset), the
// program would be the one in whatever folder we run in: it is never presented.
TEST_P(DesktopProgramInTheCurrentFolder, OpensNothing) {
    const CurrentFolderCase& Case = GetParam();
    TXdgDesktop Desktop;
    // Both scripts really exist in the desktop's root, which Enter makes the current folder. So a
    // lookup there would succeed, and the empty outcome comes from refusing the program, not from
    // failing to find it.
    for (const char* Program : {"browser.sh", "bin/browser.sh"})
        WriteTextFile(Desktop.Root() + "/" + Program, "#!/bin/sh\n", true);
    Desktop.AddEntry("lorem-browser.desktop", std::string(Case.Program) + " %u");
    Desktop.SetDefault("text/html", "lorem-browser.desktop");
    std::string Path;
    // The braces are replaced in the parent, with its own PATH: if that is /usr/bin, ".:{}"
    // becomes ".:/usr/bin" and "{}:" becomes "/usr/bin:", whose last entry is empty.
    if (Case.Path) {
        Path = Case.Path;
        const auto At = Path.find("{}");
        if (At != std::string::npos)
            Path.replace(At, 2, std::getenv("PATH"));
    }
    const auto Seen = RunInChild([&] {
        Desktop.Enter();
        // A null Path differs from an empty one: the variable is removed, so that GLib's default
        // search path applies.
        if (Case.Path)
            setenv("PATH", Path.c_str(), 1);
        else
            unsetenv("PATH");
        return VisitOutcome();
    });
    ASSERT_TRUE(Seen);
    EXPECT_EQ(*Seen, "<absent> result=0 starts=0");
}

// The folder "bin/../" looks like a place of its own but leads back to the current one, so
// comparing entries with "." alone would miss it.
INSTANTIATE_TEST_SUITE_P(Entries, DesktopProgramInTheCurrentFolder,
                         testing::Values(CurrentFolderCase{"RelativePath", "bin/browser.sh", "{}"},
                                         CurrentFolderCase{"DotRelativePath", "./browser.sh", "{}"},
                                         CurrentFolderCase{"DotOnPath", "browser.sh", ".:{}"},
                                         CurrentFolderCase{"RelativeFolderOnPath", "browser.sh",
                                                           "{}:bin/../"},
                                         CurrentFolderCase{"EmptyEntryOnPath", "browser.sh", "{}:"},
                                         CurrentFolderCase{"PathUnset", "browser.sh", nullptr}),
                         [](const auto& Info) { return std::string(Info.param.Title); });

// Expected is also the name under which the test adds the program, so it gives the path directly.
struct ChoiceCase {
    const char* Title;
    const char* HttpsExecTail;
    const char* HttpsExtra;
    const char* Expected; // "web", the https handler, or "html", the program for text/html
    friend void PrintTo(const ChoiceCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class DesktopWebProgram : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DesktopWebProgram, IsTheHttpsHandlerElseTheHtmlProgram) {
    const ChoiceCase& Case = GetParam();
    TXdgDesktop Desktop;
    // Both programs are installed and set as defaults in every case; only the https handler's Exec
    // tail and extra lines vary, so they alone decide the choice.
    Desktop.AddProgram("web", Case.HttpsExecTail, "x-scheme-handler/https;", Case.HttpsExtra);
    Desktop.AddProgram("html", " %u", "text/html;");
    Desktop.SetDefault("x-scheme-handler/https", "web.desktop");
    Desktop.SetDefault("text/html", "html.desktop");
    const auto Value = RunInChild([&] {
        Desktop.Enter();
        return ReadHtmlCommand();
    });
    ASSERT_TRUE(Value);
    EXPECT_EQ(*Value, "\"" + Desktop.Program(Case.Expected) + "\"");
}

// The html program wins only when the https handler cannot serve: it needs a terminal, or its %F
// takes files and not addresses.
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopWebProgram,
                         testing::Values(ChoiceCase{"HttpsHandlerFirst", " %U", "", "web"},
                                         ChoiceCase{"HttpsHandlerInATerminal", " %u",
                                                    "Terminal=true\n", "html"},
                                         ChoiceCase{"HttpsHandlerForFilesOnly", " %F", "", "html"}),
                         [](const auto& Info) { return std::string(Info.param.Title); });

struct StartCase {
    const char* Title;
    const char* ScriptDir;
    const char* ExecTail;
    friend void PrintTo(const StartCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class DesktopBrowserStart : public testing::TestWithParam<StartCase> {};

TEST_P(DesktopBrowserStart, GetsTheUrlAsItsOnlyArgumentAndRunsOnItsOwn) {
    const StartCase& Case = GetParam();
    TXdgDesktop Desktop;
    // These descriptors are open before the child is forked, and the probe is told their numbers,
    // so its report can show whether one reached the browser.
    const TLeakyFds Leaky;
    TProbeScript Probe(Desktop.Root() + "/" + Case.ScriptDir + "/browser.sh",
                       Desktop.Root() + "/report", Leaky.Fds());
    Desktop.AddEntry("lorem-browser.desktop", ExecPath(Probe.Path()) + Case.ExecTail);
    Desktop.SetDefault("text/html", "lorem-browser.desktop");

    // The browser waits until released, so the child's answer shows the call came back
    // while the browser was still running.
    const auto Seen = RunInChild([&] {
        Desktop.Enter();
        const bool Result = OpenURLInBrowser(URL);
        // The process ID comes first so that the parent can compare it with the browser's parent.
        // An answer such as "1234 result=1 children=0" is split below at its first space.
        return std::to_string(getpid()) + " result=" + std::to_string(Result) +
               " children=" + std::to_string(HasChildren());
    });
    ASSERT_TRUE(Seen) << "OpenURLInBrowser did not return while the browser ran";
    const std::string Caller = Seen->substr(0, Seen->find(' '));
    EXPECT_EQ(Seen->substr(Caller.size()), " result=1 children=0");
    const auto Report = Probe.WaitForReport();
    ASSERT_TRUE(Report);
    // The caller has already answered by now, so the browser is seen to go on without it.
    EXPECT_TRUE(ProcessRunning(Report->Pid));
    // This holds for both cases, so the switches in the second entry's Exec are expected not to
    // reach the browser: the address is all it gets.
    EXPECT_EQ(Report->Args, std::vector<std::string>{URL});
    EXPECT_NE(std::to_string(Report->ParentPid), Caller) << "the browser is not the caller's child";
    EXPECT_TRUE(Report->InheritedFds.empty());
}

// The second case also puts a space in the script's folder, which would cut the program's path in
// two if the quotes were lost on the way to the start.
INSTANTIATE_TEST_SUITE_P(Entries, DesktopBrowserStart,
                         testing::Values(StartCase{"PlainPath", "bin", " %u"},
                                         StartCase{"SpaceAndSwitches", "my bin",
                                                   " --new-window --profile=x %U"}),
                         [](const auto& Info) { return std::string(Info.param.Title); });

} // namespace
