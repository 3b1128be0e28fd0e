#include "DesktopTest.h"
#include "Files.h"
#include "Proc.h"

#include "FillText.h"
#include "SourceText.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

class AboutView : public DesktopTest {
public:
    // Presses Enter and waits until the display shows the text; returns how it looks.
    std::string ShowGeneratedText() {
        const std::string Empty = Picture(TextDisplay);
        ClipboardAfter([&] { Key({"Return"}); });
        if (!WaitForPicture(TextDisplay, [&](const std::string& P) { return P != Empty; }))
            throw std::runtime_error("the generated text did not show");
        return Picture(TextDisplay);
    }
    // Clicks "!" and waits until the about view has replaced Main; returns how it looks.
    std::string ShowAbout(const std::string& Main) {
        Click(At::AboutButton);
        if (!WaitForPicture(TextDisplay, [&](const std::string& P) { return P != Main; }))
            throw std::runtime_error("the about view did not show");
        return Picture(TextDisplay);
    }
    bool ShowsAgain(const std::string& Expected) {
        return WaitForPicture(TextDisplay, [&](const std::string& P) { return P == Expected; });
    }
};

// Where the focus was before "!": right after start, on a preset, on the check box.
struct FocusCase {
    const char* Name;
    bool Clicked;
    Point At;
};

void PrintTo(const FocusCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class AboutFocus : public AboutView, public testing::WithParamInterface<FocusCase> {};

// The switch leaves no control with the focus: a digit typed on the about view goes
// nowhere, and only Tab takes the focus into the covered amount.
TEST_P(AboutFocus, TypingOnTheAboutViewChangesNothingUntilTab) {
    if (GetParam().Clicked)
        Click(GetParam().At);
    const std::string Main = Picture(TextDisplay);
    ShowAbout(Main);
    Type("9");
    Click(At::AboutText);
    ASSERT_TRUE(ShowsAgain(Main));
    EXPECT_EQ(ClipboardAfter([&] { Key({"alt+g"}); }),
              GenerateFillText(SourceText, 500).ToStdString());

    const std::string Shown = Picture(TextDisplay);
    ShowAbout(Shown);
    Key({"Tab"});
    Type("7");
    Click(At::AboutText);
    ASSERT_TRUE(ShowsAgain(Shown));
    EXPECT_EQ(ClipboardAfter([&] { Key({"alt+g"}); }),
              GenerateFillText(SourceText, 7).ToStdString());
}

INSTANTIATE_TEST_SUITE_P(Desktop, AboutFocus,
                         testing::Values(FocusCase{"GenerateAtStart", false, {}},
                                         FocusCase{"Preset", true, At::Preset(1)},
                                         FocusCase{"CheckBox", true, At::AllwaysOnTop}),
                         [](const testing::TestParamInfo<FocusCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// Generate and Exit are hidden with the main view: Alt+G and Alt+E neither run them nor
// type into the covered amount, even when it has the focus.
TEST_F(AboutView, HiddenButtonsTakeNoAccessKeys) {
    const std::string Main = Picture(TextDisplay);
    ShowAbout(Main);
    Key({"Tab", "alt+g", "alt+e"});
    Click(At::AboutText);
    ASSERT_TRUE(ShowsAgain(Main));
    EXPECT_TRUE(Program().Running());
    EXPECT_EQ(ClipboardAfter([&] { Key({"alt+g"}); }),
              GenerateFillText(SourceText, 500).ToStdString());
}

// A program on the desktop: a script of ours that writes down the arguments it was given.
struct DesktopProgram {
    const char* Name;
    const char* ExecTail;
    const char* MimeTypes;
    bool Terminal;
};

struct VisitCase {
    const char* Title;
    std::vector<DesktopProgram> Programs;
    std::vector<std::pair<const char*, const char*>> Defaults; // type, program
    std::vector<std::string> Started; // the program that gets the home page, if any
    friend void PrintTo(const VisitCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class Visit : public AboutView, public testing::WithParamInterface<VisitCase> {
protected:
    void PrepareDesktop() override {
        // As in every desktop's MIME database: HTML is a kind of plain text.
        WriteFile(SessionDir() + "/system-data/mime/subclasses", "text/html text/plain\n");
        fs::create_directories(SessionDir() + "/arguments");
        std::string Defaults = "[Default Applications]\n";
        for (const auto& [Type, Name] : GetParam().Defaults)
            Defaults += std::string(Type) + "=" + Name + ".desktop\n";
        WriteFile(ConfigHome() + "/mimeapps.list", Defaults);
        for (const DesktopProgram& P : GetParam().Programs) {
            const std::string Out = Arguments(P.Name);
            WriteFile(Script(P.Name),
                      "#!/bin/sh\n"
                      "{ echo \"$#\"; for A in \"$@\"; do echo \"$A\"; done; } > '" +
                          Out + ".part'\nmv '" + Out + ".part' '" + Out + "'\n");
            fs::permissions(Script(P.Name), fs::perms::owner_all);
            WriteFile(DataHome() + "/applications/" + P.Name + ".desktop",
                      std::string("[Desktop Entry]\nType=Application\nName=") + P.Name +
                          "\nExec=" + Script(P.Name) + P.ExecTail + "\nMimeType=" + P.MimeTypes +
                          "\nTerminal=" + (P.Terminal ? "true" : "false") + "\n");
        }
    }

public:
    std::string Script(const std::string& Name) const { return SessionDir() + "/bin/" + Name; }
    std::string Arguments(const std::string& Name) const {
        return SessionDir() + "/arguments/" + Name;
    }
    // The programs that were started: done, or still running as another program sees.
    std::vector<std::string> StartedPrograms() const {
        std::vector<std::string> Started;
        for (const DesktopProgram& P : GetParam().Programs)
            if (fs::exists(Arguments(P.Name)) || Running(Script(P.Name)))
                Started.push_back(P.Name);
        return Started;
    }

private:
    static bool Running(const std::string& Script) {
        for (const pid_t Pid : Processes()) {
            const std::vector<std::string> Args = CommandLine(Pid);
            if (std::find(Args.begin(), Args.end(), Script) != Args.end())
                return true;
        }
        return false;
    }
};

TEST_P(Visit, StartsTheProgramThatOpensWebPagesWithTheHomePage) {
    const std::string Main = Picture(TextDisplay);
    ShowAbout(Main);
    Click(At::Visit);
    const auto& Started = GetParam().Started;
    if (!Started.empty()) {
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(Arguments(Started[0])); }))
            << "no browser started";
        EXPECT_EQ(ReadFile(Arguments(Started[0])), "1\nhttps://www.example.org/\n");
    } else {
        // The click on the text is handled after the one on Visit, whose start has been
        // made by then.
        Click(At::AboutText);
        EXPECT_TRUE(ShowsAgain(Main));
    }
    EXPECT_EQ(StartedPrograms(), Started);
    EXPECT_EQ(VisibleProgramWindows(), std::vector<std::string>{Window()});
    EXPECT_TRUE(Program().Running());
}

const DesktopProgram Browser{"browser", " %u",
                             "text/html;x-scheme-handler/http;x-scheme-handler/https;", false};

INSTANTIATE_TEST_SUITE_P(
    Desktops, Visit,
    testing::Values(VisitCase{"HtmlProgram", {Browser}, {{"text/html", "browser"}}, {"browser"}},
                    VisitCase{"HttpsHandlerBeforeHtmlProgram",
                              {{"web", " %U", "x-scheme-handler/https;", false},
                               {"html", " %u", "text/html;", false}},
                              {{"x-scheme-handler/https", "web"}, {"text/html", "html"}},
                              {"web"}},
                    VisitCase{"TerminalHttpsHandler",
                              {{"lynx", " %u", "text/html;x-scheme-handler/https;", true}, Browser},
                              {{"x-scheme-handler/https", "lynx"}, {"text/html", "browser"}},
                              {"browser"}},
                    // No browser at all, and vim the default for plain text, as its entry
                    // has it: no HTML program, though GIO offers vim for HTML files.
                    VisitCase{"TerminalEditorForPlainText",
                              {{"vim", " %F", "text/plain;", true}},
                              {{"text/plain", "vim"}},
                              {}}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// A bare X session, as xvfb-run gives: no session bus. Whatever the program does there, it
// leaves nothing running after it but the process that keeps its text on the clipboard, and
// that one goes once another program takes the clipboard.
class NoSessionBus : public Visit {
protected:
    void PrepareDesktop() override {
        Visit::PrepareDesktop();
        // Every process that the program starts, and what they start, carries it.
        ProgramEnv.push_back(Mark);
    }
    void StopSession() override {
        for (const int Pid : Marked())
            kill(Pid, SIGKILL);
    }

public:
    std::vector<int> Marked() const {
        std::vector<int> Found;
        for (const pid_t Pid : Processes()) {
            const std::vector<std::string> Env = Environment(Pid);
            if (std::find(Env.begin(), Env.end(), Mark) != Env.end())
                Found.push_back(Pid);
        }
        return Found;
    }
    std::string Described(const std::vector<int>& Pids) const {
        std::string Text;
        for (const int Pid : Pids) {
            Text += std::to_string(Pid) + ":";
            for (const std::string& Arg : CommandLine(Pid))
                Text += " " + Arg;
            Text += "\n";
        }
        return Text;
    }

    const std::string Mark = "LOREM_TEST_SESSION_MARK=" + SessionDir();
};

TEST_P(NoSessionBus, LeavesNoProcessBehindButTheClipboardKeeper) {
    const std::string Main = ShowGeneratedText();
    ShowAbout(Main);
    Click(At::Visit);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Arguments("browser")); }))
        << "no browser started";
    Click(At::AboutText);
    ASSERT_TRUE(ShowsAgain(Main));
    Click(At::Exit);
    ASSERT_TRUE(Program().WaitFor(15s).has_value());
    OfferClipboard("another program's text");
    EXPECT_TRUE(WaitUntil([&] { return Marked().empty(); })) << Described(Marked());
}

INSTANTIATE_TEST_SUITE_P(Desktop, NoSessionBus,
                         testing::Values(VisitCase{
                             "HtmlProgram", {Browser}, {{"text/html", "browser"}}, {"browser"}}),
                         [](const auto& Info) { return std::string(Info.param.Title); });

// No program for HTML files at all: the click does nothing, and no box holds up the
// click that comes after it.
TEST_F(AboutView, VisitWithoutAnHtmlProgramDoesNothingVisible) {
    const std::string Main = Picture(TextDisplay);
    ShowAbout(Main);
    Click(At::Visit);
    Click(At::AboutText);
    EXPECT_TRUE(ShowsAgain(Main));
    EXPECT_EQ(VisibleProgramWindows(), std::vector<std::string>{Window()});
    EXPECT_TRUE(Program().Running());
}

// Pictures for a person to look at, written on every run.
TEST_F(AboutView, Screenshots) {
    const std::string Dir = ArtifactsDir() + "/screenshots";
    const std::string Main = ShowGeneratedText();
    SaveWindowPicture(Dir + "/main-window.png");
    ShowAbout(Main);
    SaveWindowPicture(Dir + "/about-view.png");
    for (const char* Name : {"/main-window.png", "/about-view.png"}) {
        EXPECT_TRUE(fs::exists(Dir + Name)) << Dir + Name;
        if (fs::exists(Dir + Name)) {
            EXPECT_GT(fs::file_size(Dir + Name), 0u) << Dir + Name;
        }
    }
    std::cout << "Screenshots: " << Dir << "/main-window.png and " << Dir << "/about-view.png\n";
}
