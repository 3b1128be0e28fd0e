// The clipboard in Wayland sessions without X, as other programs read it: wl-paste, and xclip
// under Xwayland. On sway (data-control) the program's text stays after every way of ending and
// after --copy; on weston (no data-control) --copy says that it cannot keep the text.

#include "DesktopTest.h"
#include "Files.h"
#include "Proc.h"
#include "SameText.h"
#include "Wait.h"
#include "WaylandCompositor.h"

#include "FillText.h"
#include "LayoutGeometry.h"
#include "SourceText.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using TKind = TWaylandCompositor::TKind;

const std::string KeeperName = "lorem-filler-wa"; // as /proc names it, cut short
const std::vector<std::string> OfferedTypes = {"text/plain;charset=utf-8", "text/plain",
                                               "UTF8_STRING", "TEXT", "STRING"};

std::string Expected(std::int32_t Amount) {
    return GenerateFillText(SourceText, Amount).ToStdString();
}

std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> All;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        All.push_back(Line);
    return All;
}

// The keepers this process has inherited (it reaps what the program leaves behind): those
// running, or those ended and not yet reaped.
std::vector<pid_t> Keepers(bool Ended = false) {
    std::vector<pid_t> Found;
    for (const pid_t Pid : ChildrenNamed(KeeperName))
        if (const auto Stat = ProcStat(Pid); Stat && (Stat->State == 'Z') == Ended)
            Found.push_back(Pid);
    return Found;
}

// The exit status of a keeper this process inherited, once it ends within Timeout.
std::optional<int> KeeperStatus(pid_t Keeper, std::chrono::milliseconds Timeout) {
    int Status = 0;
    pid_t Got = 0;
    WaitUntil([&] { return (Got = waitpid(Keeper, &Status, WNOHANG)) != 0; }, Timeout);
    if (Got != Keeper)
        return std::nullopt;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// A keeper started apart from the program: in the root folder (it keeps no folder of the
// program's busy, nor a file system from being unmounted), with only the descriptors it needs:
// its connection to the compositor, and its standard error, the program's (Log).
testing::AssertionResult StartedApart(pid_t Keeper, const std::string& Log) {
    const auto Folder = std::filesystem::read_symlink("/proc/" + std::to_string(Keeper) + "/cwd");
    if (Folder != "/")
        return testing::AssertionFailure() << "it runs in " << Folder;
    int Sockets = 0;
    for (const std::string& Target : Descriptors(Keeper)) {
        Sockets += Target.rfind("socket:", 0) == 0;
        if (Target != "/dev/null" && Target != Log && Target.rfind("socket:", 0) != 0)
            return testing::AssertionFailure() << "it holds " << Target;
    }
    if (Sockets != 1)
        return testing::AssertionFailure() << "it holds " << Sockets << " sockets";
    return testing::AssertionSuccess();
}

class WaylandClipboard : public testing::Test {
protected:
    // The keepers the program leaves are this process's to reap and judge.
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    void TearDown() override {
        for (const pid_t Keeper : Keepers()) {
            kill(Keeper, SIGKILL);
            waitpid(Keeper, nullptr, 0);
        }
        for (const pid_t Keeper : Keepers(true))
            waitpid(Keeper, nullptr, 0);
    }

    void StartCompositor(TKind Kind) { Session = std::make_unique<TWaylandCompositor>(Kind); }

    // The program started in the session as a user starts it there, its output in a log.
    ChildProcess StartProgram(const std::vector<std::string>& Arguments) {
        ChildProcess::Options Start;
        Start.Argv = {LOREM_FILLER_PROGRAM};
        Start.Argv.insert(Start.Argv.end(), Arguments.begin(), Arguments.end());
        Start.Env = Session->Env();
        Start.StdoutPath = Start.StderrPath = Log();
        WriteFile(Log(), "");
        return ChildProcess(Start);
    }
    std::string Log() const { return Session->Dir() + "/program.log"; }

    // What wl-paste reads of the clipboard in Type.
    std::string Paste(const std::string& Type = "text/plain;charset=utf-8") const {
        return Session->Run({"wl-paste", "--no-newline", "--type", Type}).Out;
    }
    std::vector<std::string> PasteTypes() const {
        return Lines(Session->Run({"wl-paste", "--list-types"}).Out);
    }

    // The window's amount typed and Generate pressed, with the keys only (the session has no
    // pointer): Tab five times from Generate goes to the amount.
    void Generate(std::int32_t Amount) {
        std::vector<std::string> Keys;
        for (int I = 0; I < 5; ++I)
            Keys.insert(Keys.end(), {"-k", "Tab"});
        Keys.insert(Keys.end(), {"-M", "ctrl", "-k", "a", "-m", "ctrl"});
        for (const char Digit : std::to_string(Amount))
            Keys.insert(Keys.end(), {"-k", std::string(1, Digit)});
        Keys.insert(Keys.end(), {"-M", "alt", "-k", "g", "-m", "alt"});
        Session->Keys(Keys);
    }

    // Starts the window and waits until it is mapped.
    ChildProcess ShowWindow() {
        ChildProcess Program = StartProgram({});
        EXPECT_TRUE(WaitUntil([&] { return !Program.Running() || WindowMapped(); }))
            << ReadFile(Log());
        return Program;
    }
    bool WindowMapped() const {
        return Contains(Session->Sway({"-t", "get_tree"}), "\"Lorem Filler\"");
    }

    std::unique_ptr<TWaylandCompositor> Session;
};

// The amounts read whole: short, a text in a memory file, and one of the repeated block.
const std::int32_t Amounts[] = {500, 10'000'000, 100'000'000};

TEST_F(WaylandClipboard, CopyLeavesTheTextForEveryReaderAndReturnsAtOnce) {
    StartCompositor(TKind::Sway);
    for (const std::int32_t Amount : Amounts) {
        ChildProcess Copy = StartProgram({"--copy", std::to_string(Amount)});
        EXPECT_EQ(Copy.WaitFor(20s), 0) << ReadFile(Log());
        EXPECT_EQ(PasteTypes(), OfferedTypes);
        const std::string Want = Expected(Amount);
        for (const std::string& Type : OfferedTypes)
            EXPECT_TRUE(SameText(Paste(Type), Want)) << Amount << " as " << Type;
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(SameText(Paste(), Want)) << Amount << ", 1.5 s later";
        EXPECT_EQ(ReadFile(Log()), "");
    }
    // Each copy's keeper ends once the next one has the clipboard.
    EXPECT_TRUE(WaitUntil([] { return Keepers().size() == 1; }));
    for (const pid_t Keeper : Keepers())
        EXPECT_TRUE(StartedApart(Keeper, Log()));
}

// --copy talks to the compositor itself, at the cost of the small program: the dynamic
// linker's account of what it loads (that of the program and of its keeper) names nothing of
// the window's toolkit, nor the window's part of the program.
TEST_F(WaylandClipboard, CopyLoadsNothingOfTheWindow) {
    StartCompositor(TKind::Sway);
    const std::string Loaded = Session->Dir() + "-clients/loaded";
    ChildProcess::Options Start;
    Start.Argv = {LOREM_FILLER_PROGRAM, "--copy", "500"};
    Start.Env = WithVariables(Session->Env(), {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + Loaded});
    ChildProcess Copy(Start);
    ASSERT_EQ(Copy.WaitFor(20s), 0);
    EXPECT_TRUE(SameText(Paste(), Expected(500)));
    std::string Said;
    for (const auto& Entry : std::filesystem::directory_iterator(Session->Dir() + "-clients"))
        if (Entry.path().filename().string().rfind("loaded.", 0) == 0)
            Said += ReadFile(Entry.path().string());
    EXPECT_TRUE(Contains(Said, "libwayland-client"));
    EXPECT_FALSE(Contains(Said, "libQt6"));
    EXPECT_FALSE(Contains(Said, "lorem-filler-window"));
}

TEST_F(WaylandClipboard, KeeperEndsInOneLineWhenTheCompositorEnds) {
    StartCompositor(TKind::Sway);
    ChildProcess Copy = StartProgram({"--copy", "500"});
    ASSERT_EQ(Copy.WaitFor(20s), 0) << ReadFile(Log());
    const std::vector<pid_t> Kept = Keepers();
    ASSERT_EQ(Kept.size(), 1u);
    Session->Stop();
    EXPECT_EQ(KeeperStatus(Kept[0], 10s), 1);
    const std::vector<std::string> Said = Lines(ReadFile(Log()));
    ASSERT_EQ(Said.size(), 1u) << ReadFile(Log());
    EXPECT_TRUE(Contains(Said[0], "Wayland display"));
    EXPECT_TRUE(Keepers().empty());
}

TEST_F(WaylandClipboard, CopySaysSoWhereTheCompositorKeepsNoClipboardWithoutAWindow) {
    StartCompositor(TKind::Weston);
    ChildProcess Copy = StartProgram({"--copy", "500"});
    EXPECT_EQ(Copy.WaitFor(20s), 1);
    EXPECT_EQ(ReadFile(Log()), "lorem-filler: this compositor lets no program keep the "
                               "clipboard without a window\n");
    EXPECT_TRUE(Keepers().empty());
}

TEST_F(WaylandClipboard, CopySaysSoWithoutADisplay) {
    StartCompositor(TKind::Sway);
    ChildProcess::Options Start;
    Start.Argv = {LOREM_FILLER_PROGRAM, "--copy", "500"};
    Start.Env = WithVariables(Session->Env(), {"WAYLAND_DISPLAY=no-such-display"});
    Start.StdoutPath = Start.StderrPath = Log();
    ChildProcess Copy(Start);
    EXPECT_EQ(Copy.WaitFor(20s), 1);
    const std::vector<std::string> Said = Lines(ReadFile(Log()));
    ASSERT_EQ(Said.size(), 1u) << ReadFile(Log());
    EXPECT_TRUE(Contains(Said[0], "no-such-display"));
}

// Each way a user ends the window.
struct TEnding {
    const char* Name;
    std::function<void(TWaylandCompositor&, ChildProcess&)> End;
};

void PrintTo(const TEnding& Ending, std::ostream* Out) {
    *Out << Ending.Name;
}

const TEnding Endings[] = {
    {"Exit",
     [](TWaylandCompositor& S, ChildProcess&) {
         S.Keys({"-M", "alt", "-k", "e"});
     }},
    {"CloseBox", [](TWaylandCompositor& S, ChildProcess&) { S.Sway({"kill"}); }},
    {"AltF4",
     [](TWaylandCompositor& S, ChildProcess&) {
         S.Keys({"-M", "alt", "-k", "F4"});
     }},
    {"SIGTERM", [](TWaylandCompositor&, ChildProcess& P) { kill(P.Pid(), SIGTERM); }},
    {"SIGHUP", [](TWaylandCompositor&, ChildProcess& P) { kill(P.Pid(), SIGHUP); }},
    {"SIGINT", [](TWaylandCompositor&, ChildProcess& P) { kill(P.Pid(), SIGINT); }},
};

class WaylandWindowEnd : public WaylandClipboard, public testing::WithParamInterface<TEnding> {};

TEST_P(WaylandWindowEnd, LeavesTheTextWhole) {
    StartCompositor(TKind::Sway);
    for (const std::int32_t Amount : Amounts) {
        ChildProcess Window = ShowWindow();
        Generate(Amount);
        const std::string Want = Expected(Amount);
        EXPECT_TRUE(WaitUntil([&] { return Paste().size() == Want.size(); }, 20s)) << Amount;
        EXPECT_TRUE(SameText(Paste(), Want)) << Amount << " while the window runs";
        EXPECT_EQ(PasteTypes(), OfferedTypes);
        GetParam().End(*Session, Window);
        EXPECT_TRUE(Window.WaitFor(20s).has_value()) << Amount;
        EXPECT_TRUE(SameText(Paste(), Want)) << Amount << " after the end";
        const std::vector<pid_t> Kept = Keepers();
        ASSERT_EQ(Kept.size(), 1u);
        EXPECT_TRUE(StartedApart(Kept[0], Log())) << Amount;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, WaylandWindowEnd, testing::ValuesIn(Endings),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The pipes a process has open.
int PipesOf(pid_t Pid) {
    int Count = 0;
    for (const auto& Fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd")) {
        std::error_code Error;
        Count += std::filesystem::read_symlink(Fd.path(), Error).string().rfind("pipe:", 0) == 0;
    }
    return Count;
}

// A reader still being written to when the window ends gets the rest from the keeper.
TEST_F(WaylandClipboard, AReaderInTheMiddleOfTheTextGetsTheRestFromTheKeeper) {
    StartCompositor(TKind::Sway);
    ChildProcess Window = ShowWindow();
    const std::int32_t Amount = 100'000'000;
    Generate(Amount);
    const std::string Want = Expected(Amount);
    ASSERT_TRUE(WaitUntil([&] { return Paste().size() == Want.size(); }, 20s));
    // A reader that takes the first piece and then nothing for a second, as a slow one does.
    const int Before = PipesOf(Window.Pid());
    auto Reader = std::async(std::launch::async, [&] {
        return Session->Run({"sh", "-c", "wl-paste --no-newline | (sleep 1; cat)"}).Out;
    });
    EXPECT_TRUE(WaitUntil([&] { return PipesOf(Window.Pid()) > Before; }));
    kill(Window.Pid(), SIGTERM);
    EXPECT_TRUE(Window.WaitFor(20s).has_value());
    EXPECT_TRUE(SameText(Reader.get(), Want));
    EXPECT_TRUE(SameText(Paste(), Want)) << "after the end";
}

// X programs under Xwayland read the text the window offers natively, and after its end. The
// compositor answers X readers only while an X window has the focus (a message box here).
TEST_F(WaylandClipboard, XProgramsUnderXwaylandReadTheNativeWindowsText) {
    StartCompositor(TKind::SwayWithXwayland);
    ChildProcess Window = ShowWindow();
    Generate(10'000'000);
    const std::string Want = Expected(10'000'000);
    ASSERT_TRUE(WaitUntil([&] { return Paste().size() == Want.size(); }, 20s));
    const auto ReadAsX = [&](const std::string& Target) {
        return Session->RunX({"xclip", "-o", "-selection", "clipboard", "-t", Target}).Out;
    };
    ChildProcess Box(Session->XClient({"xmessage", "-name", "reader", "reading"}));
    for (const char* Target : {"UTF8_STRING", "TEXT", "STRING"}) {
        EXPECT_TRUE(WaitUntil([&] { return ReadAsX(Target).size() == Want.size(); }, 20s))
            << Target;
        EXPECT_TRUE(SameText(ReadAsX(Target), Want)) << Target;
    }
    kill(Window.Pid(), SIGTERM);
    EXPECT_TRUE(Window.WaitFor(20s).has_value());
    EXPECT_TRUE(SameText(ReadAsX("UTF8_STRING"), Want)) << "after the end";
}

// Natively the window asks for one size, the least and the most it takes, which compositors
// keep; weston leaves the frame to Qt.
using WaylandWindow = WaylandClipboard;

TEST_F(WaylandWindow, AsksForItsFixedSize) {
    StartCompositor(TKind::Weston);
    ChildProcess Window = StartProgram({});
    const std::string Size = "(" + std::to_string(Layout::ClientWidth) + ", " +
                             std::to_string(Layout::ClientHeight) + ")";
    const auto Log = [&] { return ReadFile(Session->Dir() + "/compositor.log"); };
    EXPECT_TRUE(WaitUntil([&] {
        return !Window.Running() || Log().find("set_max_size" + Size) != std::string::npos;
    })) << ReadFile(this->Log());
    EXPECT_TRUE(Contains(Log(), "set_min_size" + Size));
    EXPECT_TRUE(Contains(Log(), "set_max_size" + Size));
    EXPECT_FALSE(Contains(Log(), "set_maximized"));
}

} // namespace
