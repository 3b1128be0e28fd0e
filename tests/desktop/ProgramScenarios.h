#pragma once

// What the program of either widget set does on a desktop, the same for both, as tables of
// scenarios: each program's tests run them on a session of their own (DesktopTest for the
// Linux program, WineProgram for the Windows one under Wine), telling only what differs
// between the two (ProgramTraits).

#include "DesktopSession.h"
#include "ProgramPoints.h"
#include "SameText.h"
#include "WindowChecks.h"

#include "FillText.h"
#include "SourceText.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// What the scenarios allow for in a program and its window manager.
struct ProgramTraits {
    // The sizes of the icon the program hands to window managers, smallest first.
    std::vector<unsigned long> IconSizes;
    // Whether the window manager's _NET_CLIENT_LIST_STACKING follows the stacking (fluxbox's
    // keeps the order of mapping).
    bool ListFollowsStacking = true;
};

struct ProgramScenario {
    const char* Name;
    void (*Run)(DesktopSession&, const ProgramTraits&);
};

inline void PrintTo(const ProgramScenario& Scenario, std::ostream* Out) {
    *Out << Scenario.Name;
}

namespace Scenario {

inline std::string Expected(std::int32_t Amount) {
    return GenerateFillText(SourceText, Amount).ToStdString();
}

inline std::string State(const DesktopSession& S) {
    return S.Property("_NET_WM_STATE");
}

inline bool Above(const DesktopSession& S) {
    return Contains(State(S), "_NET_WM_STATE_ABOVE");
}

// What WM_NORMAL_HINTS says of a window that cannot be resized.
inline std::string FixedSizeHints() {
    const std::string Size =
        std::to_string(Layout::ClientWidth) + " by " + std::to_string(Layout::ClientHeight);
    return "minimum size: " + Size + "\n\t\tprogram specified maximum size: " + Size;
}

// Puts Amount into the spin edit as a user types it. Wine's single-line edit need not take
// Ctrl+A as select all, so the old text goes by End and BackSpace.
inline void TypeAmount(const DesktopSession& S, std::int32_t Amount) {
    S.Click(At::Amount);
    std::vector<std::string> Keys = {"End"};
    Keys.insert(Keys.end(), 12, "BackSpace");
    S.Key(Keys);
    S.Type(std::to_string(Amount));
}

// Window Id or the frame around it: the one that is a child of the root, as a decimal id.
inline std::string TopLevelOf(const DesktopSession& S, std::string Id) {
    for (;;) {
        const std::string Tree = S.Tool({"xwininfo", "-tree", "-id", Id});
        const auto At = Tree.find("Parent window id: ");
        const std::string Parent = std::to_string(std::stoul(Tree.substr(At + 18), nullptr, 16));
        if (Tree.find("(the root window)", At) < Tree.find('\n', At))
            return std::to_string(std::stoul(Id, nullptr, 0));
        Id = Parent;
    }
}

// The root's children as the X server stacks them, topmost first, as decimal ids: what is on
// screen, whatever a window manager's list says.
inline std::vector<std::string> StackingTopFirst(const DesktopSession& S) {
    std::vector<std::string> Ids;
    std::istringstream In(S.Tool({"xwininfo", "-root", "-children"}));
    const std::regex Child(R"(^\s+(0x[0-9a-f]+) )");
    for (std::string Line; std::getline(In, Line);) {
        std::smatch Match;
        if (std::regex_search(Line, Match, Child))
            Ids.push_back(std::to_string(std::stoul(Match[1], nullptr, 16)));
    }
    return Ids;
}

// Whether window A, with its frame, lies above window B on screen, and in the window
// manager's stacking list where that follows the stacking.
inline bool StackedAbove(const DesktopSession& S, const ProgramTraits& T, const std::string& A,
                         const std::string& B) {
    const auto Order = StackingTopFirst(S);
    const auto OnScreenA = std::find(Order.begin(), Order.end(), TopLevelOf(S, A));
    const auto OnScreenB = std::find(Order.begin(), Order.end(), TopLevelOf(S, B));
    if (OnScreenA == Order.end() || OnScreenB == Order.end() || OnScreenA > OnScreenB)
        return false;
    if (!T.ListFollowsStacking)
        return true;
    // Bottom first.
    const std::string Value = S.RootProperty("_NET_CLIENT_LIST_STACKING");
    std::vector<std::string> List;
    std::istringstream In(Value.substr(std::min(Value.find('#') + 1, Value.size())));
    for (std::string Item; std::getline(In, Item, ',');)
        List.push_back(std::to_string(std::stoul(Item, nullptr, 0)));
    const auto ListedA = std::find(List.begin(), List.end(), A);
    const auto ListedB = std::find(List.begin(), List.end(), B);
    return ListedA != List.end() && ListedB != List.end() && ListedA > ListedB;
}

// Starts another program's window over the lower part of the program's; returns its id.
inline std::string StartOtherWindow(const DesktopSession& S, ChildProcess& Other) {
    ChildProcess::Options Start;
    Start.Argv = {"xmessage", "-geometry", "+500+500", "-name", "lorem-other", "Another window"};
    Start.Env = S.ToolEnv();
    Other = ChildProcess(Start);
    std::string Id;
    WaitUntil([&] {
        const RunResult Found = RunTool(
            {"xdotool", "search", "--onlyvisible", "--classname", "lorem-other"}, S.ToolEnv());
        Id = Found.Out.substr(0, Found.Out.find('\n'));
        return !Id.empty();
    });
    if (Id.empty())
        throw std::runtime_error("xmessage showed no window");
    return Id;
}

// Waits until the text display shows something that Accept takes; returns how it looks.
template <class TAccept>
std::string ShownAfter(DesktopSession& S, const char* What, const TAccept& Accept) {
    if (!S.WaitForPicture(TextDisplay, Accept))
        throw std::runtime_error(std::string(What) + " did not show");
    return S.Picture(TextDisplay);
}

// The program's window on screen: its title, its size, fixed, and its place, centred.
inline void ShowsItsTitleFixedInSizeCentred(DesktopSession& S, const ProgramTraits&) {
    EXPECT_EQ(S.Property("WM_NAME"), "\"Lorem Filler\"");
    EXPECT_EQ(S.Property("_NET_WM_NAME"), "\"Lorem Filler\"");
    EXPECT_TRUE(S.Viewable());
    const Rect Client = S.ClientRect();
    const Rect Frame = S.FrameRect();
    const Rect Screen = S.ScreenRect();
    EXPECT_EQ(Client.Width, Layout::ClientWidth);
    EXPECT_EQ(Client.Height, Layout::ClientHeight);
    EXPECT_TRUE(Contains(S.Property("WM_NORMAL_HINTS"), FixedSizeHints()));
    EXPECT_FALSE(Contains(S.Property("_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_RESIZE"));
    EXPECT_NEAR(Frame.X + Frame.Width / 2.0, Screen.Width / 2.0, 0.5) << Frame;
    EXPECT_NEAR(Frame.Y + Frame.Height / 2.0, Screen.Height / 2.0, 0.5) << Frame;
}

// What a window manager draws in the title bar and the task bar.
inline void HandsWindowManagersItsIcon(DesktopSession& S, const ProgramTraits& T) {
    EXPECT_EQ(PageIconSizes(IconValues(S)), T.IconSizes);
}

inline void OffersNeitherMinimizeNorMaximize(DesktopSession& S, const ProgramTraits&) {
    ExpectNeitherMinimizeNorMaximize(S);
    EXPECT_FALSE(Contains(S.Property("_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_RESIZE"));
}

inline void StaysOnTopFromTheStart(DesktopSession& S, const ProgramTraits&) {
    EXPECT_TRUE(Above(S)) << State(S);
}

// The check box switches the live window's stacking: the same X window, never unmapped,
// re-created, reparented, moved or resized.
inline void CheckBoxSwitchesOnlyTheStacking(DesktopSession& S, const ProgramTraits&) {
    const std::string Id = S.Window();
    const Rect Before = S.ClientRect();

    WindowWatch Watch(S, Id);
    for (const bool On : {false, true, false}) {
        SCOPED_TRACE(On ? "switched on" : "switched off");
        S.Click(At::AllwaysOnTop);
        EXPECT_TRUE(WaitUntil([&] { return Above(S) == On; })) << State(S);
        S.Snapshot(On ? "switched-on" : "switched-off");
        EXPECT_EQ(S.ClientRect(), Before);
        EXPECT_TRUE(S.Viewable());
    }
    EXPECT_EQ(S.VisibleProgramWindows(), std::vector<std::string>{Id});
    Watch.Stop();
    for (const char* Event : {"UnmapNotify", "DestroyNotify", "ReparentNotify", "MapNotify"})
        EXPECT_FALSE(Watch.Saw(Event)) << Event << " while switching";
    // The window manager tells the window where it stands after each restacking: where it was.
    const std::string Events = Watch.Events();
    const std::regex Configure(
        R"(ConfigureNotify event.*\n.*\((-?\d+),(-?\d+)\), width (\d+), height (\d+))");
    for (auto It = std::sregex_iterator(Events.begin(), Events.end(), Configure);
         It != std::sregex_iterator(); ++It)
        EXPECT_EQ((Rect{std::stoi((*It)[1]), std::stoi((*It)[2]), std::stoi((*It)[3]),
                        std::stoi((*It)[4])}),
                  Before)
            << It->str();
    EXPECT_TRUE(Contains(S.Property("WM_NORMAL_HINTS"), FixedSizeHints()));
}

// Another program's window over the program's covers it only while the switch is off.
inline void OtherWindowsCoverItOnlyWhenSwitchedOff(DesktopSession& S, const ProgramTraits& T) {
    ChildProcess Other;
    const std::string Program = S.Window();
    const std::string OtherId = StartOtherWindow(S, Other);
    S.Snapshot("other-window");
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(S, T, Program, OtherId); }));

    S.Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return !Above(S); }));
    S.Tool({"xdotool", "windowactivate", "--sync", OtherId});
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(S, T, OtherId, Program); }));
    S.Snapshot("covered");

    S.Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return Above(S); }));
    S.Tool({"xdotool", "windowactivate", "--sync", OtherId});
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(S, T, Program, OtherId); }));
}

// "!" swaps in the about view; a click on its text brings back the main view as it was, with
// the same amount, and the way there and back works again.
inline void AboutViewAndBackKeepTheTextAndTheAmount(DesktopSession& S, const ProgramTraits&) {
    const std::string Empty = S.Picture(TextDisplay);
    S.ClipboardAfter([&] { S.Key({"Return"}); });
    const std::string Main =
        ShownAfter(S, "the generated text", [&](const std::string& P) { return P != Empty; });
    S.Click(At::AboutButton);
    const std::string About =
        ShownAfter(S, "the about view", [&](const std::string& P) { return P != Main; });
    S.Snapshot("about-view");
    const auto ShowsAgain = [&](const std::string& Expected) {
        return S.WaitForPicture(TextDisplay, [&](const std::string& P) { return P == Expected; });
    };

    S.Click(At::AboutText);
    EXPECT_TRUE(ShowsAgain(Main));
    S.Snapshot("back");
    EXPECT_EQ(S.ClipboardAfter([&] { S.Key({"alt+g"}); }), Expected(500));

    S.Click(At::AboutButton);
    EXPECT_TRUE(ShowsAgain(About));
    S.Click(At::AboutText);
    EXPECT_TRUE(ShowsAgain(Main));
}

// The read-only display, reached with Tab, shows its caret at its start, blinking, as every
// multi-line edit control does; Shift+Right selects from the caret. (Keys only: the pointer,
// which the server draws into its pictures, stays where it was.)
inline void TheDisplayShowsItsCaretBlinkingAfterTab(DesktopSession& S, const ProgramTraits&) {
    const std::string Empty = S.Picture(TextDisplay);
    S.ClipboardAfter([&] { S.Key({"Return"}); });
    ShownAfter(S, "the generated text", [&](const std::string& P) { return P != Empty; });
    // From the button: the preset, Exit, the check box, the display.
    S.Key({"Tab", "Tab", "Tab", "Tab"});
    // The start of the first line, from just inside the border: the caret stands on its edge.
    // A caret that blinks changes the picture and changes it back: after the first change
    // (the focus arriving, or a blink), the third brings back the picture of the first.
    const Rect Start{TextDisplay.X - 2, TextDisplay.Y, 60, 20};
    std::string Seen = S.Picture(Start);
    const auto Changes = [&] {
        return WaitUntil([&] { return Seen != std::exchange(Seen, S.Picture(Start)); }, 5s);
    };
    const bool Blinks = Changes() && [&] {
        const std::string Shown = Seen;
        return Changes() && Changes() && Seen == Shown;
    }();
    EXPECT_TRUE(Blinks) << "no caret blinks";
    S.Snapshot("caret");
    EXPECT_EQ(S.ClipboardAfter([&] {
        S.Key({"shift+Right", "shift+Right", "shift+Right", "ctrl+c"});
    }),
              Expected(500).substr(0, 3));
}

// How an amount is chosen and Generate run, and the amount that gives: each is one scenario
// that checks the text other programs then read from the clipboard.
template <std::int32_t Amount, class TChoose>
void CopiesThatManyCharacters(DesktopSession& S, TChoose Choose) {
    const std::string Text = S.ClipboardAfter([&] { Choose(S); });
    EXPECT_EQ(Text.size(), static_cast<std::size_t>(Amount));
    EXPECT_TRUE(SameText(Text, Expected(Amount)));
}

// The default button has the focus at start, with the preset "500".
inline void EnterAtStart(DesktopSession& S, const ProgramTraits&) {
    CopiesThatManyCharacters<500>(S, [](DesktopSession& S) { S.Key({"Return"}); });
}

template <int Index, std::int32_t Amount>
void PresetThenGenerate(DesktopSession& S, const ProgramTraits&) {
    CopiesThatManyCharacters<Amount>(S, [](DesktopSession& S) {
        S.Click(At::Preset(Index));
        S.Click(At::Generate);
    });
}

template <std::int32_t Amount> void TypedThenAltG(DesktopSession& S, const ProgramTraits&) {
    CopiesThatManyCharacters<Amount>(S, [](DesktopSession& S) {
        TypeAmount(S, Amount);
        S.Key({"alt+g"});
    });
}

template <std::int32_t Amount> void TypedThenGenerate(DesktopSession& S, const ProgramTraits&) {
    CopiesThatManyCharacters<Amount>(S, [](DesktopSession& S) {
        TypeAmount(S, Amount);
        S.Click(At::Generate);
    });
}

// How the program is ended, after a Generate of Amount (none where it is 0): the process ends
// with status 0, and the text stays on the clipboard, held for others after the program has
// gone.
template <std::int32_t Amount, void (*End)(DesktopSession&)>
void EndsWithStatusZero(DesktopSession& S, const ProgramTraits&) {
    if (Amount > 0)
        S.ClipboardTakenOverBy([&] {
            TypeAmount(S, Amount);
            S.Key({"alt+g"});
        });
    End(S);
    const auto Status = S.Program().WaitFor(30s);
    ASSERT_TRUE(Status.has_value()) << "still running";
    EXPECT_EQ(*Status, 0);
    if (Amount > 0) {
        EXPECT_TRUE(SameText(S.ReadClipboard({}, 60s), Expected(Amount)));
    }
}

inline void ExitButton(DesktopSession& S) {
    S.Click(At::Exit);
}
inline void AltE(DesktopSession& S) {
    S.Key({"alt+e"});
}
inline void AltF4(DesktopSession& S) {
    S.Key({"alt+F4"});
}
inline void CloseBox(DesktopSession& S) {
    S.ClickCloseBox();
}

} // namespace Scenario

// The window and its controls, under the session's usual window manager.
inline const ProgramScenario MainWindowScenarios[] = {
    {"ShowsItsTitleFixedInSizeCentred", Scenario::ShowsItsTitleFixedInSizeCentred},
    {"HandsWindowManagersItsIcon", Scenario::HandsWindowManagersItsIcon},
    {"OffersNeitherMinimizeNorMaximize", Scenario::OffersNeitherMinimizeNorMaximize},
    {"AboutViewAndBackKeepTheTextAndTheAmount", Scenario::AboutViewAndBackKeepTheTextAndTheAmount},
    {"TheDisplayShowsItsCaretBlinkingAfterTab", Scenario::TheDisplayShowsItsCaretBlinkingAfterTab},
    {"EnterAtStart", Scenario::EnterAtStart},
    {"Preset100", Scenario::PresetThenGenerate<0, 100>},
    {"Preset500", Scenario::PresetThenGenerate<1, 500>},
    {"Preset5000", Scenario::PresetThenGenerate<2, 5000>},
    {"Preset10000", Scenario::PresetThenGenerate<3, 10000>},
    {"Preset50000", Scenario::PresetThenGenerate<4, 50000>},
    // Around the source text's length of 19,303, and past 100,000 and 1,000,000, which take
    // rounds of the text and more than one piece of a clipboard transfer.
    {"Typed1", Scenario::TypedThenAltG<1>},
    {"Typed2", Scenario::TypedThenAltG<2>},
    {"Typed19302", Scenario::TypedThenAltG<19302>},
    {"Typed19303", Scenario::TypedThenAltG<19303>},
    {"Typed19304", Scenario::TypedThenGenerate<19304>},
    {"Typed123456", Scenario::TypedThenAltG<123456>},
    {"Typed1234567", Scenario::TypedThenGenerate<1234567>},
    {"ExitButton", Scenario::EndsWithStatusZero<0, Scenario::ExitButton>},
    {"AltE", Scenario::EndsWithStatusZero<0, Scenario::AltE>},
    {"AltF4", Scenario::EndsWithStatusZero<0, Scenario::AltF4>},
    {"CloseBox", Scenario::EndsWithStatusZero<0, Scenario::CloseBox>},
    {"ExitButtonAfter500", Scenario::EndsWithStatusZero<500, Scenario::ExitButton>},
    {"ExitButtonAfter1000000", Scenario::EndsWithStatusZero<1000000, Scenario::ExitButton>},
    {"AltEAfter500", Scenario::EndsWithStatusZero<500, Scenario::AltE>},
    {"AltF4After500", Scenario::EndsWithStatusZero<500, Scenario::AltF4>},
    {"CloseBoxAfter500", Scenario::EndsWithStatusZero<500, Scenario::CloseBox>},
};

// Staying on top, which the Linux program's tests also run under other window managers.
inline const ProgramScenario StackingScenarios[] = {
    {"StaysOnTopFromTheStart", Scenario::StaysOnTopFromTheStart},
    {"CheckBoxSwitchesOnlyTheStacking", Scenario::CheckBoxSwitchesOnlyTheStacking},
    {"OtherWindowsCoverItOnlyWhenSwitchedOff", Scenario::OtherWindowsCoverItOnlyWhenSwitchedOff},
};

inline std::string ScenarioName(const testing::TestParamInfo<ProgramScenario>& Info) {
    return Info.param.Name;
}
