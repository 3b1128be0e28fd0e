#include "DesktopTest.h"
#include "WindowChecks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

namespace {

// Window Id or the frame around it: the one that is a child of the root, as a decimal id.
std::string TopLevelOf(const DesktopSession& Session, std::string Id) {
    for (;;) {
        const std::string Tree = Session.Tool({"xwininfo", "-tree", "-id", Id});
        const auto At = Tree.find("Parent window id: ");
        const std::string Parent = std::to_string(std::stoul(Tree.substr(At + 18), nullptr, 16));
        if (Tree.find("(the root window)", At) < Tree.find('\n', At))
            return std::to_string(std::stoul(Id, nullptr, 0));
        Id = Parent;
    }
}

// The root's children as the X server stacks them, topmost first, as decimal ids: what is
// on screen, whatever a window manager's list says (fluxbox's _NET_CLIENT_LIST_STACKING
// keeps the order of mapping).
std::vector<std::string> StackingTopFirst(const DesktopSession& Session) {
    std::vector<std::string> Ids;
    std::istringstream In(Session.Tool({"xwininfo", "-root", "-children"}));
    const std::regex Child(R"(^\s+(0x[0-9a-f]+) )");
    for (std::string Line; std::getline(In, Line);) {
        std::smatch Match;
        if (std::regex_search(Line, Match, Child))
            Ids.push_back(std::to_string(std::stoul(Match[1], nullptr, 16)));
    }
    return Ids;
}

} // namespace

class MainWindow : public DesktopTest {};

// A session's window manager, or none.
struct Session {
    const char* Name;
    DesktopTest::TWindowManager Manager;
    // The window manager tells the frame only once the window is mapped.
    bool FrameAfterMapping = false;
};

void PrintTo(const Session& Case, std::ostream* Out) {
    *Out << Case.Name;
}

std::string SessionName(const testing::TestParamInfo<Session>& Info) {
    return Info.param.Name;
}

const Session Openbox{"Openbox", {{"openbox", "--sm-disable"}, {}, {}}};
// A frame thicker at the sides and the top than at the bottom.
const Session IceWM{"IceWM", {{"icewm"}, "icewm/theme", "Theme=\"NanoBlue/default.theme\"\n"}};
// Its styles set a wallpaper with a tool that is not there, which says so in a window of
// its own.
const Session Fluxbox{"Fluxbox", {{"fluxbox"}, "~/.fluxbox/overlay", "background: none\n"}, true};
const Session NoWindowManager{"NoWindowManager", {}};

// Where the window manager tells its frame, the window with its frame is centred; with
// none there is no frame and the client area is centred. Where the frame is told before
// mapping, the window appears there at once and is never moved once mapped; where it is told
// only after mapping, the window is moved there once, at most. Every top-level change is
// watched from before the program starts.
class Centring : public DesktopTest, public testing::WithParamInterface<Session> {
protected:
    TWindowManager WindowManager() const override { return GetParam().Manager; }
    void PrepareDesktop() override {
        ChildProcess::Options Watch;
        Watch.Argv = {"stdbuf", "-oL",          "xev",    "-root",
                      "-event", "substructure", "-event", "property"};
        Watch.Env = ToolEnv();
        Watch.StdoutPath = Log();
        Watcher = ChildProcess(Watch);
        // A property of our own marks the moment the watcher listens.
        ASSERT_TRUE(WaitUntil([&] {
            Tool({"xprop", "-root", "-f", "_LOREM_TEST_SYNC", "8s", "-set", "_LOREM_TEST_SYNC",
                  "1"});
            std::ifstream In(Log());
            std::stringstream Text;
            Text << In.rdbuf();
            return Text.str().find("_LOREM_TEST_SYNC") != std::string::npos;
        }));
    }

    std::string Log() const { return SessionDir() + "/xev.log"; }
    // The watcher's report, one event to an entry.
    std::vector<std::string> Events() const {
        std::ifstream In(Log());
        std::vector<std::string> Result;
        for (std::string Line; std::getline(In, Line);)
            if (Line.empty())
                continue;
            else if (Line[0] != ' ' || Result.empty())
                Result.push_back(Line);
            else
                Result.back() += Line;
        return Result;
    }
    // Where the window was when it was mapped, and after each change from then on, as
    // the watcher saw it; empty until it is mapped.
    std::vector<std::string> PlacesFromMapping(unsigned long Id) const {
        // The last window named in an event is the one it is about.
        const std::regex Change(R"(^(\w+) event.*, window 0x([0-9a-f]+),( \((-?\d+,-?\d+\)))?)");
        std::vector<std::string> Places;
        std::string Place;
        bool Mapped = false;
        for (const std::string& Event : Events()) {
            std::smatch Match;
            if (!std::regex_search(Event, Match, Change) || std::stoul(Match[2], nullptr, 16) != Id)
                continue;
            if (Match[3].matched)
                Place = Match[3].str().substr(1);
            Mapped = Mapped || Match[1] == "MapNotify";
            if (Mapped)
                Places.push_back(Place);
        }
        return Places;
    }

    ChildProcess Watcher;
};

TEST_P(Centring, ShowsTheWindowCentredWhereItFirstAppears) {
    const bool Framed = !GetParam().Manager.Command.empty();
    const Rect Screen = ScreenRect();
    const auto Whole = [&] { return Framed ? FrameRect() : ClientRect(); };
    const auto Centred = [&](const Rect& R) {
        return std::abs(R.X + R.Width / 2.0 - Screen.Width / 2.0) <= 0.5 &&
               std::abs(R.Y + R.Height / 2.0 - Screen.Height / 2.0) <= 0.5;
    };
    // A window manager that tells the frame late may see the window moved after this test
    // found it framed.
    WaitUntil([&] { return Centred(Whole()); }, 2s);
    const Rect Client = ClientRect();
    const Rect Final = Whole();
    EXPECT_TRUE(Viewable());
    EXPECT_EQ(Client.Width, Layout::ClientWidth);
    EXPECT_EQ(Client.Height, Layout::ClientHeight);
    EXPECT_NEAR(Final.X + Final.Width / 2.0, Screen.Width / 2.0, 0.5) << Final;
    EXPECT_NEAR(Final.Y + Final.Height / 2.0, Screen.Height / 2.0, 0.5) << Final;

    std::ostringstream Place;
    Place << "(" << Final.X << "," << Final.Y << ")";
    std::vector<std::string> Places;
    ASSERT_TRUE(WaitUntil([&] {
        Places = PlacesFromMapping(std::stoul(TopLevelOf(*this, Window())));
        return !Places.empty();
    }));
    // Where the frame comes only after mapping, the first place may be another.
    const std::size_t Moved = GetParam().FrameAfterMapping ? 1 : 0;
    for (std::size_t I = std::min(Moved, Places.size() - 1); I < Places.size(); ++I)
        EXPECT_EQ(Places[I], Place.str()) << "the window moved after it was mapped";
}

INSTANTIATE_TEST_SUITE_P(Desktop, Centring,
                         testing::Values(Openbox, IceWM, Fluxbox, NoWindowManager), SessionName);

TEST_F(MainWindow, CarriesTheProgramsTitle) {
    EXPECT_EQ(Property("_NET_WM_NAME"), "\"Lorem Filler\"");
    EXPECT_EQ(Property("WM_NAME"), "\"Lorem Filler\"");
}

// What a window manager draws in the title bar and the task bar: width, height and
// pixels of each size, one after the other.
TEST_F(MainWindow, HandsWindowManagersItsIconAtTheUsualSizes) {
    EXPECT_EQ(PageIconSizes(IconValues(*this)), (std::vector<unsigned long>{16, 32, 64, 128}));
}

TEST_F(MainWindow, IsFixedInSize) {
    const std::string Hints = Property("WM_NORMAL_HINTS");
    const std::string Size =
        std::to_string(Layout::ClientWidth) + " by " + std::to_string(Layout::ClientHeight);
    EXPECT_TRUE(Contains(Hints, "minimum size: " + Size));
    EXPECT_TRUE(Contains(Hints, "maximum size: " + Size));
    EXPECT_FALSE(Contains(Property("_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_RESIZE"));
}

// A request of another client to change the window's size (wmctrl's -b), and the states it
// asks for.
struct SizeRequest {
    const char* Name;
    const char* Change;
};

void PrintTo(const SizeRequest& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// The window keeps its size and place whatever another client asks of the window manager:
// a window manager that grants the request finds it taken back by the program.
class FixedSize : public DesktopTest,
                  public testing::WithParamInterface<std::tuple<Session, SizeRequest>> {
protected:
    TWindowManager WindowManager() const override { return std::get<0>(GetParam()).Manager; }
    std::string State() const { return Property("_NET_WM_STATE"); }
};

TEST_P(FixedSize, ARequestToChangeItChangesNothing) {
    const Rect Client = ClientRect();
    const Rect Whole = FrameRect();
    Tool({"wmctrl", "-i", "-r", Window(), "-b", std::get<1>(GetParam()).Change});
    // The window manager takes its clients' requests in turn: once it has taken the next
    // one, it has taken this one.
    Tool({"wmctrl", "-i", "-r", Window(), "-b", "add,skip_taskbar"});
    ASSERT_TRUE(WaitUntil([&] { return Contains(State(), "_NET_WM_STATE_SKIP_TASKBAR"); }))
        << State();
    Snapshot("requested");
    const auto Unchanged = [&] {
        const std::string Now = State();
        return ClientRect() == Client && FrameRect() == Whole && !Contains(Now, "MAXIMIZED") &&
               !Contains(Now, "FULLSCREEN");
    };
    EXPECT_TRUE(WaitUntil(Unchanged)) << ClientRect() << " " << FrameRect() << " " << State();
    EXPECT_TRUE(Viewable());
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, FixedSize,
    testing::Combine(testing::Values(Openbox, IceWM, Fluxbox),
                     testing::Values(SizeRequest{"Maximize", "add,maximized_vert,maximized_horz"},
                                     SizeRequest{"MaximizeVertically", "add,maximized_vert"},
                                     SizeRequest{"FullScreen", "add,fullscreen"})),
    [](const testing::TestParamInfo<std::tuple<Session, SizeRequest>>& Info) {
        return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
    });

TEST_F(MainWindow, OffersNeitherMinimizeNorMaximize) {
    ExpectNeitherMinimizeNorMaximize(*this);
}

TEST_F(MainWindow, IsANormalWindowListedInTaskBars) {
    EXPECT_EQ(Property("_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_FALSE(Contains(Property("_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(Property("WM_TRANSIENT_FOR"), "");
}

// Staying on top, switched off and on again, under each window manager.
class StayOnTop : public DesktopTest, public testing::WithParamInterface<Session> {
protected:
    TWindowManager WindowManager() const override { return GetParam().Manager; }
    std::string State() const { return Property("_NET_WM_STATE"); }
    bool Above() const { return State().find("_NET_WM_STATE_ABOVE") != std::string::npos; }

    // Starts another program's window over the lower part of ours; returns its id.
    std::string StartOtherWindow() {
        ChildProcess::Options Start;
        Start.Argv = {"xmessage", "-geometry",   "+500+500",
                      "-name",    "lorem-other", "Another window"};
        Start.Env = ToolEnv();
        OtherProgram = ChildProcess(Start);
        std::string Id;
        WaitUntil([&] {
            const RunResult Found = RunTool(
                {"xdotool", "search", "--onlyvisible", "--classname", "lorem-other"}, ToolEnv());
            Id = Found.Out.substr(0, Found.Out.find('\n'));
            return !Id.empty();
        });
        if (Id.empty())
            throw std::runtime_error("xmessage showed no window");
        return Id;
    }
    // True when window A, with its frame, lies above window B with its frame.
    bool StackedAbove(const std::string& A, const std::string& B) const {
        const auto Order = StackingTopFirst(*this);
        const auto PosA = std::find(Order.begin(), Order.end(), TopLevelOf(*this, A));
        const auto PosB = std::find(Order.begin(), Order.end(), TopLevelOf(*this, B));
        return PosA != Order.end() && PosB != Order.end() && PosA < PosB;
    }

    ChildProcess OtherProgram;
};

TEST_P(StayOnTop, IsOnAtStart) {
    EXPECT_TRUE(Contains(State(), "_NET_WM_STATE_ABOVE"));
}

TEST_P(StayOnTop, SwitchingChangesOnlyTheStacking) {
    const std::string Id = Window();
    const Rect Before = ClientRect();

    WindowWatch Watch(*this, Id);

    Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return !Above(); })) << State();
    Snapshot("switched-off");
    EXPECT_EQ(ClientRect(), Before);
    EXPECT_TRUE(Viewable());

    Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return Above(); })) << State();
    EXPECT_EQ(ClientRect(), Before);
    EXPECT_TRUE(Viewable());

    const auto Windows = VisibleProgramWindows();
    EXPECT_EQ(Windows, std::vector<std::string>{Id});
    Watch.Stop();
    for (const char* Event : {"UnmapNotify", "DestroyNotify", "ReparentNotify", "MapNotify"})
        EXPECT_FALSE(Watch.Saw(Event)) << Event << " while switching";
}

TEST_P(StayOnTop, OtherWindowsCoverTheProgramOnlyWhenSwitchedOff) {
    const std::string Program = Window();
    const std::string Other = StartOtherWindow();
    Snapshot("other-window");
    EXPECT_TRUE(StackedAbove(Program, Other));

    Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return !Above(); }));
    Tool({"xdotool", "windowactivate", "--sync", Other});
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(Other, Program); }));
    Snapshot("covered");

    Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return Above(); }));
    Tool({"xdotool", "windowactivate", "--sync", Other});
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(Program, Other); }));
}

INSTANTIATE_TEST_SUITE_P(Desktop, StayOnTop, testing::Values(Openbox, IceWM, Fluxbox), SessionName);

// How the program is ended, and that it ends well each way.
struct Ending {
    const char* Name;
    void (*Do)(DesktopTest&);
};

void PrintTo(const Ending& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class Closing : public DesktopTest, public testing::WithParamInterface<Ending> {};

TEST_P(Closing, EndsTheProcessWithStatusZero) {
    GetParam().Do(*this);
    const auto Status = Program().WaitFor(10s);
    ASSERT_TRUE(Status.has_value()) << "still running";
    EXPECT_EQ(*Status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, Closing,
    testing::Values(Ending{"ExitButton", [](DesktopTest& T) { T.Click(At::Exit); }},
                    Ending{"AltE", [](DesktopTest& T) { T.Key({"alt+e"}); }},
                    Ending{"AltF4", [](DesktopTest& T) { T.Key({"alt+F4"}); }},
                    Ending{"CloseBox", [](DesktopTest& T) { T.ClickCloseBox(); }}),
    [](const testing::TestParamInfo<Ending>& Info) { return std::string(Info.param.Name); });
