#include "DesktopTest.h"
#include "Files.h"
#include "TemporaryFolder.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An X display that no server serves: none has its socket or lock.
std::string UnservedDisplay() {
    for (int N = 900;; ++N)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(N)) &&
            !fs::exists("/tmp/.X" + std::to_string(N) + "-lock"))
            return ":" + std::to_string(N);
}

// A compositor of its own for the session, weston without a screen, with its socket in
// RuntimeDir.
ChildProcess StartWeston(const DesktopTest& Test, const std::string& RuntimeDir,
                         const std::string& Socket) {
    ChildProcess::Options Start;
    // The protocol log tells what the program's window asks of the compositor.
    Start.Argv = {"weston",        "--backend=headless-backend.so", "--no-config",
                  "--idle-time=0", "--logger-scopes=log,proto",     "--socket=" + Socket};
    Start.Env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + Test.SessionDir() + "/home",
                 "XDG_RUNTIME_DIR=" + RuntimeDir};
    Start.StdoutPath = Start.StderrPath = Test.SessionDir() + "/weston.log";
    ChildProcess Weston(Start);
    // The socket is made last, once the compositor is ready.
    if (!WaitUntil([&] { return !Weston.Running() || fs::is_socket(RuntimeDir + "/" + Socket); }) ||
        !Weston.Running())
        throw std::runtime_error("weston did not start:\n" +
                                 ReadFile(Test.SessionDir() + "/weston.log"));
    return Weston;
}

} // namespace

// A session that offers both X (through Xwayland, as GNOME's does) and Wayland: the
// program goes through X, where its window keeps what it promises, unless the user names
// a platform or there is no X.
class WaylandSession : public DesktopTest {
protected:
    void PrepareDesktop() override {
        Weston = StartWeston(*this, RuntimeDir.Path(), "lorem-wayland");
        ProgramEnv = {"XDG_RUNTIME_DIR=" + RuntimeDir.Path(), "WAYLAND_DISPLAY=lorem-wayland",
                      "XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME"};
    }
    void TearDown() override {
        DesktopTest::TearDown();
        Weston.Stop();
    }

    // Another start of the program in this session with the variables Vars, where "$X"
    // stands for this session's X display and "$DEAD" for one that no server serves.
    ChildProcess StartAgain(const std::vector<std::string>& Vars) {
        ChildProcess::Options Start;
        Start.Argv = {LOREM_FILLER_PROGRAM};
        Start.Env = {"PATH=/usr/local/bin:/usr/bin:/bin",
                     "HOME=" + SessionDir() + "/home",
                     "LANG=C.UTF-8",
                     "XDG_RUNTIME_DIR=" + RuntimeDir.Path(),
                     "WAYLAND_DISPLAY=lorem-wayland",
                     "XDG_SESSION_TYPE=wayland"};
        for (std::string Var : Vars) {
            if (const auto At = Var.find("$X"); At != std::string::npos)
                Var.replace(At, 2, Display());
            if (const auto At = Var.find("$DEAD"); At != std::string::npos)
                Var.replace(At, 5, UnservedDisplay());
            Start.Env.push_back(Var);
        }
        Start.StdoutPath = Start.StderrPath = SessionDir() + "/again.log";
        return ChildProcess(Start);
    }
    // The compositor names in its protocol log the title of every window it is given.
    bool OnWayland() const {
        return ReadFile(SessionDir() + "/weston.log").find("set_title(\"Lorem Filler\")") !=
               std::string::npos;
    }

    // A socket's path must be short, which the session's folder is not.
    const TTemporaryFolder RuntimeDir{"lorem-wayland"};
    ChildProcess Weston;
};

TEST_F(WaylandSession, ShowsTheWindowThroughXOnTopAndCentred) {
    EXPECT_TRUE(Viewable());
    EXPECT_TRUE(Contains(Property("_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    const Rect Whole = FrameRect();
    const Rect Screen = ScreenRect();
    EXPECT_NEAR(Whole.X + Whole.Width / 2.0, Screen.Width / 2.0, 0.5) << Whole;
    EXPECT_NEAR(Whole.Y + Whole.Height / 2.0, Screen.Height / 2.0, 0.5) << Whole;
    EXPECT_FALSE(OnWayland());
}

TEST_F(WaylandSession, RunsNativelyWhereTheUserSaysSoOrThereIsNoX) {
    for (const std::vector<std::string>& Vars :
         {std::vector<std::string>{"DISPLAY=$X", "QT_QPA_PLATFORM=wayland"},
          std::vector<std::string>{}}) {
        ChildProcess Again = StartAgain(Vars);
        EXPECT_TRUE(WaitUntil([&] { return OnWayland() || !Again.Running(); }))
            << Vars.size() << " variables";
        EXPECT_TRUE(OnWayland()) << ReadFile(SessionDir() + "/again.log");
        Again.Stop();
        std::filesystem::resize_file(SessionDir() + "/weston.log", 0);
    }
}

// The user's choice of X stands even though Wayland would answer.
TEST_F(WaylandSession, SaysSoWhenTheXServerTheUserNamesIsNotThere) {
    ChildProcess Again = StartAgain({"DISPLAY=$DEAD", "QT_QPA_PLATFORM=xcb"});
    const auto Status = Again.WaitFor(30s);
    ASSERT_TRUE(Status.has_value());
    EXPECT_EQ(*Status, 1);
    EXPECT_TRUE(Contains(ReadFile(SessionDir() + "/again.log"), "DISPLAY"));
    EXPECT_FALSE(OnWayland());
}

// What a user sees on the terminal when the program cannot show its window: one line
// that names the display and how to get one, and status 1.
struct Unreachable {
    const char* Name;
    // Variables on top of PATH and HOME; "$X" stands for a display no server serves.
    std::vector<std::string> Env;
    std::vector<std::string> Said;
};

void PrintTo(const Unreachable& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class UnreachableDisplay : public testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableDisplay, SaysWhichInOneLineAndEndsWithStatusOne) {
    const std::string Display = UnservedDisplay();
    const TTemporaryFolder Folder("lorem-runtime");
    const fs::path Runtime = Folder.Path();
    std::vector<std::string> Env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + Runtime.string(),
                                    "LANG=C.UTF-8", "XDG_RUNTIME_DIR=" + Runtime.string()};
    for (std::string Var : GetParam().Env) {
        if (const auto At = Var.find("$X"); At != std::string::npos)
            Var.replace(At, 2, Display);
        Env.push_back(Var);
    }
    const RunResult Result = RunTool({LOREM_FILLER_PROGRAM}, Env, 30s);
    fs::remove_all(Runtime);

    EXPECT_EQ(Result.Status, 1) << Result.Err;
    EXPECT_EQ(Result.Out, "");
    ASSERT_FALSE(Result.Err.empty());
    EXPECT_EQ(Result.Err.find('\n'), Result.Err.size() - 1) << Result.Err;
    for (std::string Part : GetParam().Said) {
        if (Part == "$X")
            Part = Display;
        EXPECT_TRUE(Contains(Result.Err, Part));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, UnreachableDisplay,
    testing::Values(Unreachable{"NoDisplaySet", {}, {"DISPLAY is not set", "xvfb-run -a"}},
                    Unreachable{"DeadX", {"DISPLAY=$X"}, {"$X", "DISPLAY", "xvfb-run -a"}},
                    Unreachable{"DeadWayland",
                                {"WAYLAND_DISPLAY=lorem-no-compositor", "XDG_SESSION_TYPE=wayland"},
                                {"lorem-no-compositor", "WAYLAND_DISPLAY", "xvfb-run -a"}},
                    Unreachable{"DeadXAndWayland",
                                {"DISPLAY=$X", "WAYLAND_DISPLAY=lorem-no-compositor"},
                                {"$X", "lorem-no-compositor", "xvfb-run -a"}},
                    Unreachable{
                        "NamedXDead", {"QT_QPA_PLATFORM=xcb", "DISPLAY=$X"}, {"$X", "xvfb-run -a"}},
                    Unreachable{"UnknownPlatform",
                                {"QT_QPA_PLATFORM=bogus", "DISPLAY=$X"},
                                {"platform bogus that QT_QPA_PLATFORM names"}},
                    Unreachable{"UnreadableDisplayName",
                                {"DISPLAY=no:such::display"},
                                {"no:such::display", "is not the name of an X display"}}),
    [](const testing::TestParamInfo<Unreachable>& Info) { return std::string(Info.param.Name); });

// An X server that lets in only the clients that show its cookie, and the program started
// without it: it says in one line what the server said, and ends with status 1.
struct Refused {
    const char* Name;
    bool WrongCookie; // a cookie the server does not know, else none at all
    std::string Said;
};

void PrintTo(const Refused& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class RefusingDisplay : public testing::TestWithParam<Refused> {};

TEST_P(RefusingDisplay, SaysWhatTheServerSaidInOneLine) {
    const TTemporaryFolder Folder("lorem-auth");
    const fs::path Dir = Folder.Path();
    const std::string Cookies = (Dir / "server-cookie").string();
    const std::string Mine = (Dir / "client-cookie").string();
    const std::vector<std::string> Env = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                          "HOME=" + Dir.string()};
    const auto Cookie = [&](const std::string& File, const std::string& Display, char Digit) {
        return RunTool({"xauth", "-f", File, "add", Display, ".", std::string(32, Digit)}, Env)
                   .Status == 0;
    };
    // The server takes every cookie in its file, whatever display it names; a client looks
    // for the one of its display.
    ASSERT_TRUE(Cookie(Cookies, ":0", '7'));
    std::string Display;
    ChildProcess Server =
        StartXvfb({"-noreset", "-auth", Cookies}, (Dir / "xvfb.log").string(), Display);
    ASSERT_TRUE(Cookie(Cookies, Display, '7'));
    ASSERT_TRUE(Cookie(Mine, Display, '1'));

    std::vector<std::string> ProgramEnv = Env;
    ProgramEnv.push_back("DISPLAY=" + Display);
    ProgramEnv.push_back("XAUTHORITY=" + (GetParam().WrongCookie ? Mine : (Dir / "none").string()));
    const RunResult Result = RunTool({LOREM_FILLER_PROGRAM}, ProgramEnv, 30s);
    // The server lets its owner in: it was there, refusing.
    ProgramEnv.back() = "XAUTHORITY=" + Cookies;
    const RunResult Owner = RunTool({"xdpyinfo"}, ProgramEnv);
    Server.Stop();

    EXPECT_EQ(Owner.Status, 0) << Owner.Err;
    EXPECT_EQ(Result.Status, 1) << Result.Err;
    EXPECT_EQ(Result.Out, "");
    ASSERT_FALSE(Result.Err.empty());
    EXPECT_EQ(Result.Err.find('\n'), Result.Err.size() - 1) << Result.Err;
    EXPECT_TRUE(Contains(Result.Err, "the X display " + Display +
                                         " (DISPLAY) refused the connection: " + GetParam().Said));
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, RefusingDisplay,
    testing::Values(Refused{"NoCookie", false, "Authorization required"},
                    Refused{"WrongCookie", true, "Invalid MIT-MAGIC-COOKIE-1 key"}),
    [](const testing::TestParamInfo<Refused>& Info) { return std::string(Info.param.Name); });

// What is on the clipboard when the X server goes away (the end of a session, a compositor's
// Xwayland that dies): the program's text, another program's, or nothing.
enum class TClipboardHolds { Program, Other, Nothing };

class LosingTheDisplay : public DesktopTest, public testing::WithParamInterface<TClipboardHolds> {};

TEST_P(LosingTheDisplay, EndsWithOneLineAndStatusOne) {
    if (GetParam() == TClipboardHolds::Program)
        ClipboardTakenOverBy([&] { Key({"alt+g"}); });
    else if (GetParam() == TClipboardHolds::Other)
        OfferClipboard("another program's text");
    StopXServer();
    const auto Status = Program().WaitFor(30s);
    ASSERT_TRUE(Status.has_value()) << "the program runs on without its display";
    EXPECT_EQ(*Status, 1) << ProgramOutput();
    const std::string Said = ProgramOutput();
    EXPECT_EQ(Said.find('\n'), Said.size() - 1) << Said;
    EXPECT_TRUE(Contains(Said, "lost the X display " + Display()));
}

INSTANTIATE_TEST_SUITE_P(Desktop, LosingTheDisplay,
                         testing::Values(TClipboardHolds::Program, TClipboardHolds::Other,
                                         TClipboardHolds::Nothing),
                         [](const testing::TestParamInfo<TClipboardHolds>& Info) {
                             return std::string(Info.param == TClipboardHolds::Program
                                                    ? "ProgramsText"
                                                : Info.param == TClipboardHolds::Other ? "OtherText"
                                                                                       : "Nothing");
                         });
