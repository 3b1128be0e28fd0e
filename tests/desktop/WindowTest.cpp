#include "DesktopTest.h"
#include "Files.h"
#include "ProgramScenarios.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

class MainWindow : public DesktopTest {};

// A session's window manager, or none.
struct Session {
    const char* Name;
    DesktopTest::TWindowManager Manager;
    // The window manager tells the frame only once the window is mapped.
    bool FrameAfterMapping = false;
    // Its _NET_CLIENT_LIST_STACKING follows the stacking on screen.
    bool ListFollowsStacking = true;
};

void PrintTo(const Session& Case, std::ostream* Out) {
    *Out << Case.Name;
}

std::string SessionName(const testing::TestParamInfo<Session>& Info) {
    return Info.param.Name;
}

const Session Openbox{"Openbox", {{"openbox", "--sm-disable"}, {}, {}}};
// A frame thicker at the sides and the top than at the bottom; a stacking list that does not
// follow what is on screen.
const Session IceWM{
    "IceWM", {{"icewm"}, "icewm/theme", "Theme=\"NanoBlue/default.theme\"\n"}, false, false};
// Its styles set a wallpaper with a tool that is not there, which says so in a window of
// its own; its stacking list keeps the order of mapping.
const Session Fluxbox{
    "Fluxbox", {{"fluxbox"}, "~/.fluxbox/overlay", "background: none\n"}, true, false};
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
            return ReadFile(Log()).find("_LOREM_TEST_SYNC") != std::string::npos;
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
        Places = PlacesFromMapping(std::stoul(Scenario::TopLevelOf(*this, Window())));
        return !Places.empty();
    }));
    // Where the frame comes only after mapping, the first place may be another.
    const std::size_t Moved = GetParam().FrameAfterMapping ? 1 : 0;
    for (std::size_t I = std::min(Moved, Places.size() - 1); I < Places.size(); ++I)
        EXPECT_EQ(Places[I], Place.str()) << "the window moved after it was mapped";
}

INSTANTIATE_TEST_SUITE_P(Desktop, Centring,
                         testing::Values(Openbox, IceWM, Fluxbox, NoWindowManager), SessionName);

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

TEST_F(MainWindow, IsANormalWindowListedInTaskBars) {
    EXPECT_EQ(Property("_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_FALSE(Contains(Property("_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(Property("WM_TRANSIENT_FOR"), "");
}

// The scenarios of both programs (ProgramScenarios.h), for the Linux program.
const ProgramTraits LinuxTraits{{16, 32, 64, 128}};

class LinuxProgram : public DesktopTest, public testing::WithParamInterface<ProgramScenario> {};

TEST_P(LinuxProgram, Scenario) {
    GetParam().Run(*this, LinuxTraits);
}

INSTANTIATE_TEST_SUITE_P(Desktop, LinuxProgram, testing::ValuesIn(MainWindowScenarios),
                         ScenarioName);

// Staying on top under each window manager.
class StayOnTop : public DesktopTest,
                  public testing::WithParamInterface<std::tuple<Session, ProgramScenario>> {
protected:
    TWindowManager WindowManager() const override { return std::get<0>(GetParam()).Manager; }
};

TEST_P(StayOnTop, Scenario) {
    ProgramTraits Traits = LinuxTraits;
    Traits.ListFollowsStacking = std::get<0>(GetParam()).ListFollowsStacking;
    std::get<1>(GetParam()).Run(*this, Traits);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, StayOnTop,
    testing::Combine(testing::Values(Openbox, IceWM, Fluxbox),
                     testing::ValuesIn(StackingScenarios)),
    [](const testing::TestParamInfo<std::tuple<Session, ProgramScenario>>& Info) {
        return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
    });
