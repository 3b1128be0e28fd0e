// lorem-filler.exe, the Windows program, under Wine on the test's desktop: its window as
// openbox and other X clients see it, driven with real input, its text read by xclip, and
// Visit reaching a browser on the Linux side through Wine's HTML-file open command.
#include "LargestAmount.h"
#include "ProgramPoints.h"
#include "SameText.h"
#include "SpinEditCases.h"
#include "WindowChecks.h"
#include "WineDesktopTest.h"

#include "FillText.h"
#include "SourceText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Expected(std::int32_t Amount) {
    return GenerateFillText(SourceText, Amount).ToStdString();
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace

// The program started in a Wine session of the test's own, its window on screen and focused.
class WineProgram : public WineDesktopTest {
protected:
    void SetUp() override {
        WineDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PrepareSession();
        StartWindowsProgram(WindowsProgram("app/lorem-filler.exe"), {}, "Lorem Filler");
    }
    // Runs before the program starts.
    virtual void PrepareSession() {}

public:
    std::string State() const { return Property("_NET_WM_STATE"); }
    bool Above() const { return Contains(State(), "_NET_WM_STATE_ABOVE"); }

    // What WM_NORMAL_HINTS says of a window that cannot be resized.
    static std::string FixedSize() {
        const std::string Size =
            std::to_string(Layout::ClientWidth) + " by " + std::to_string(Layout::ClientHeight);
        return "minimum size: " + Size + "\n\t\tprogram specified maximum size: " + Size;
    }

    // Puts Amount into the spin edit as a user types it. Wine's single-line edit need not
    // take Ctrl+A as select all, so the old text goes by End and BackSpace.
    void TypeAmount(std::int32_t Amount) const {
        Click(At::Amount);
        std::vector<std::string> Keys = {"End"};
        Keys.insert(Keys.end(), 12, "BackSpace");
        Key(Keys);
        Type(std::to_string(Amount));
    }
};

TEST_F(WineProgram, ShowsItsCaptionAndClientSizeCentredOnTheScreen) {
    EXPECT_EQ(Property("WM_NAME"), "\"Lorem Filler\"");
    EXPECT_EQ(Property("_NET_WM_NAME"), "\"Lorem Filler\"");
    EXPECT_TRUE(Viewable());
    const Rect Client = ClientRect();
    const Rect Frame = FrameRect();
    const Rect Screen = ScreenRect();
    EXPECT_EQ(Client.Width, Layout::ClientWidth);
    EXPECT_EQ(Client.Height, Layout::ClientHeight);
    EXPECT_TRUE(Contains(Property("WM_NORMAL_HINTS"), FixedSize()));
    EXPECT_NEAR(Frame.X + Frame.Width / 2.0, Screen.Width / 2.0, 0.5) << Frame;
    EXPECT_NEAR(Frame.Y + Frame.Height / 2.0, Screen.Height / 2.0, 0.5) << Frame;
}

// The program's own icon, which Wine hands on at the sizes Windows asks of it, and not the
// one that Wine gives a window that has none of its own.
TEST_F(WineProgram, HandsWindowManagersItsOwnIcon) {
    const auto Values = IconValues(*this);
    EXPECT_EQ(PageIconSizes(Values), (std::vector<unsigned long>{16, 32}));

    StartWindowsProgram(WindowsProgram("tests/win32/clipboard_offer.exe"), {"show", "1"},
                        "Clipboard Offer");
    EXPECT_NE(IconValues(*this), Values);
}

// A dialog frame, as Wine tells the window manager; nor can it be resized.
TEST_F(WineProgram, OffersNeitherMinimizeNorMaximize) {
    ExpectNeitherMinimizeNorMaximize(*this);
    EXPECT_FALSE(Contains(Property("_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_RESIZE"));
}

TEST_F(WineProgram, StaysOnTopFromTheStart) {
    EXPECT_TRUE(Above()) << State();
}

// The check box switches the live window's stacking: the same X window, never unmapped,
// re-created, reparented, moved or resized.
TEST_F(WineProgram, CheckBoxSwitchesTheStackingOfTheSameWindow) {
    const std::string Id = Window();
    const Rect Before = ClientRect();

    WindowWatch Watch(*this, Id);

    for (const bool On : {false, true, false}) {
        SCOPED_TRACE(On ? "switched on" : "switched off");
        Click(At::AllwaysOnTop);
        EXPECT_TRUE(WaitUntil([&] { return Above() == On; })) << State();
        EXPECT_EQ(ClientRect(), Before);
        EXPECT_TRUE(Viewable());
    }
    EXPECT_EQ(VisibleProgramWindows(), std::vector<std::string>{Id});
    Watch.Stop();
    for (const char* Event : {"UnmapNotify", "DestroyNotify", "ReparentNotify", "MapNotify"})
        EXPECT_FALSE(Watch.Saw(Event)) << Event << " while switching";
    // Openbox tells the window where it stands after each restacking, as it always does.
    const std::string Events = Watch.Events();
    const std::regex Configure(
        R"(ConfigureNotify event.*\n.*\((-?\d+),(-?\d+)\), width (\d+), height (\d+))");
    for (auto It = std::sregex_iterator(Events.begin(), Events.end(), Configure);
         It != std::sregex_iterator(); ++It)
        EXPECT_EQ((Rect{std::stoi((*It)[1]), std::stoi((*It)[2]), std::stoi((*It)[3]),
                        std::stoi((*It)[4])}),
                  Before)
            << It->str();
    EXPECT_TRUE(Contains(Property("WM_NORMAL_HINTS"), FixedSize()));
}

// Another program's window over ours covers it only while the switch is off.
TEST_F(WineProgram, OtherWindowsCoverItOnlyWhenSwitchedOff) {
    ChildProcess::Options Start;
    Start.Argv = {"xmessage", "-geometry", "+500+500", "-name", "lorem-other", "Another window"};
    Start.Env = ToolEnv();
    ChildProcess Other(Start);
    std::string OtherId;
    ASSERT_TRUE(WaitUntil([&] {
        const RunResult Found = RunTool(
            {"xdotool", "search", "--onlyvisible", "--classname", "lorem-other"}, ToolEnv());
        OtherId = Found.Out.substr(0, Found.Out.find('\n'));
        return !OtherId.empty();
    })) << "xmessage showed no window";
    // Whether window A lies above window B in the window manager's stacking order.
    const auto StackedAbove = [&](const std::string& A, const std::string& B) {
        const std::string Value = RootProperty("_NET_CLIENT_LIST_STACKING");
        std::vector<std::string> Order;
        std::istringstream In(Value.substr(std::min(Value.find('#') + 1, Value.size())));
        for (std::string Item; std::getline(In, Item, ',');)
            Order.push_back(std::to_string(std::stoul(Item, nullptr, 0)));
        const auto PosA = std::find(Order.begin(), Order.end(), A);
        const auto PosB = std::find(Order.begin(), Order.end(), B);
        return PosA != Order.end() && PosB != Order.end() && PosA > PosB;
    };
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(Window(), OtherId); }));

    Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return !Above(); }));
    Tool({"xdotool", "windowactivate", "--sync", OtherId});
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(OtherId, Window()); }));
    Snapshot("covered");

    Click(At::AllwaysOnTop);
    ASSERT_TRUE(WaitUntil([&] { return Above(); }));
    Tool({"xdotool", "windowactivate", "--sync", OtherId});
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(Window(), OtherId); }));
}

// How an amount is chosen and Generate run, and the amount that gives.
struct GenerateCase {
    const char* Name;
    void (*Choose)(WineProgram&);
    std::int32_t Amount;
};

void PrintTo(const GenerateCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class WineGenerate : public WineProgram, public testing::WithParamInterface<GenerateCase> {};

TEST_P(WineGenerate, PutsExactlyThatManyCharactersOnTheClipboard) {
    const std::string Text = ClipboardAfter([&] { GetParam().Choose(*this); });
    EXPECT_EQ(Text.size(), static_cast<std::size_t>(GetParam().Amount));
    EXPECT_TRUE(SameText(Text, Expected(GetParam().Amount)));
}

template <int Index> void PresetThenGenerate(WineProgram& T) {
    T.Click(At::Preset(Index));
    T.Click(At::Generate);
}

template <std::int32_t Amount> void TypedThenAltG(WineProgram& T) {
    T.TypeAmount(Amount);
    T.Key({"alt+g"});
}

template <std::int32_t Amount> void TypedThenGenerate(WineProgram& T) {
    T.TypeAmount(Amount);
    T.Click(At::Generate);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, WineGenerate,
    testing::Values(
        // The default button has the focus at start, with the preset "500".
        GenerateCase{"EnterAtStart", [](WineProgram& T) { T.Key({"Return"}); }, 500},
        GenerateCase{"Preset100", PresetThenGenerate<0>, 100},
        GenerateCase{"Preset5000", PresetThenGenerate<2>, 5000},
        GenerateCase{"Preset10000", PresetThenGenerate<3>, 10000},
        GenerateCase{"Preset50000", PresetThenGenerate<4>, 50000},
        GenerateCase{"Typed1", TypedThenAltG<1>, 1},
        GenerateCase{"Typed19303", TypedThenAltG<19303>, 19303},
        GenerateCase{"Typed19304", TypedThenGenerate<19304>, 19304},
        // More than one piece of an X clipboard transfer.
        GenerateCase{"Typed1234567", TypedThenGenerate<1234567>, 1234567}),
    [](const testing::TestParamInfo<GenerateCase>& Info) { return std::string(Info.param.Name); });

// How the program is ended after a Generate, and the amount generated first.
struct EndingCase {
    const char* Name;
    std::int32_t Amount;
    void (*End)(WineProgram&);
};

void PrintTo(const EndingCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class WineEnding : public WineProgram, public testing::WithParamInterface<EndingCase> {};

// Users generate, close the tool and paste: the program ends well and its text stays on the
// clipboard, held by Wine's session after the program has gone.
TEST_P(WineEnding, EndsWithStatusZeroAndLeavesTheTextOnTheClipboard) {
    const EndingCase& Case = GetParam();
    ClipboardTakenOverBy([&] {
        TypeAmount(Case.Amount);
        Key({"alt+g"});
    });
    Case.End(*this);
    const auto Status = Program().WaitFor(30s);
    ASSERT_TRUE(Status.has_value()) << "still running";
    EXPECT_EQ(*Status, 0);
    EXPECT_TRUE(SameText(ReadClipboard({}, 60s), Expected(Case.Amount)));
}

// The README's line for the program on a desktop, cmake/wine-run alone, with no desktop
// process started before it: the text is still there well after Exit (Wine's desktop process
// that the program itself would start ends 0.7 s after its last window, and the text with it).
class WineRunAlone : public WineProgram {
protected:
    WineRunAlone() { SessionStartsDesktop = false; }
};

TEST_F(WineRunAlone, LeavesTheTextOnTheClipboardAfterExit) {
    ClipboardTakenOverBy([&] {
        TypeAmount(500);
        Key({"alt+g"});
    });
    Click(At::Exit);
    ASSERT_EQ(Program().WaitFor(30s), 0);
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(SameText(ReadClipboard({}, 60s), Expected(500)));
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, WineEnding,
    testing::Values(EndingCase{"ExitButton", 500, [](WineProgram& T) { T.Click(At::Exit); }},
                    EndingCase{"ExitButtonAfter1000000", 1000000,
                               [](WineProgram& T) { T.Click(At::Exit); }},
                    EndingCase{"AltE", 500, [](WineProgram& T) { T.Key({"alt+e"}); }},
                    EndingCase{"AltF4", 500, [](WineProgram& T) { T.Key({"alt+F4"}); }},
                    EndingCase{"CloseBox", 500, [](WineProgram& T) { T.ClickCloseBox(); }}),
    [](const testing::TestParamInfo<EndingCase>& Info) { return std::string(Info.param.Name); });

// An amount the program cannot put on the clipboard: the 64-bit program's largest is too large
// for Wine's clipboard (Wine used to end the program with "partial write" as the text was
// rendered), so the text is shown and the copy step fails with the error box; the 32-bit
// program has no room for it at all ("Out of memory."), and shows nothing. Either way the
// clipboard keeps another client's text, which readers still get after Exit, which ends the
// program with status 0.
TEST_F(WineProgram, TheLargestAmountShowsTheErrorBoxAndLeavesTheClipboardAsItWas) {
    OfferClipboard("before");
    const std::string Empty = Picture(TextDisplay);
    TypeAmount(2147483647);
    Key({"alt+g"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleProgramWindows().size() == 2; }, 120s))
        << "no error box";
    Snapshot("error-box");
    const auto Windows = VisibleProgramWindows();
    const std::string Box = Windows[0] == Window() ? Windows[1] : Windows[0];
    EXPECT_EQ(Tool({"xdotool", "getwindowname", Box}), "Lorem Filler\n");
    EXPECT_EQ(ReadClipboard(), "before");
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), "before");

    Key({"Return"});
    ASSERT_TRUE(WaitUntil([&] {
        return VisibleProgramWindows().size() == 1; }))
        << "the error box stayed";
    if (WindowsBuildIs32Bit())
        EXPECT_EQ(Picture(TextDisplay), Empty) << "a text is shown";
    else
        EXPECT_TRUE(WaitForPicture(TextDisplay, [&](const std::string& P) {
        return P != Empty; }))
            << "the text is not shown";
    EXPECT_EQ(ReadClipboard(), "before");
    Click(At::Exit);
    const auto Status = Program().WaitFor(60s);
    ASSERT_TRUE(Status.has_value()) << "still running";
    EXPECT_EQ(*Status, 0) << ProgramOutput();
    EXPECT_EQ(ReadClipboard(), "before");
}

// The 32-bit program's largest amount fits, but leaves no room for the copy rendered at exit:
// the text is not kept (a reader finds no text), and the program still ends well.
TEST_F(WineProgram, ExitAfterTheLargestAmountThatFitsEndsWithStatusZero) {
    if (!WindowsBuildIs32Bit())
        GTEST_SKIP() << "the 64-bit program has room for every amount";
    ClipboardTakenOverBy([&] {
        TypeAmount(LargestAmountOf32BitProgram);
        Key({"alt+g"});
    });
    Click(At::Exit);
    const auto Status = Program().WaitFor(60s);
    ASSERT_TRUE(Status.has_value()) << "still running";
    EXPECT_EQ(*Status, 0) << ProgramOutput();
    // Nothing, rather than a part of the text.
    EXPECT_THROW(ReadClipboard(), std::runtime_error);
}

// Visit on the about view: the HTML files' open command of a fresh Wine prefix is Wine's
// winebrowser, which hands the address to the Linux side: to xdg-open where there is one,
// which takes $BROWSER on a desktop that names no browser, else to a browser it knows by name
// on PATH. A stand-in browser of ours, first on PATH and named in $BROWSER, writes down the
// arguments it was given.
class WineVisit : public WineProgram {
protected:
    void PrepareSession() override {
        const std::string Bin = SessionDir() + "/browser-bin";
        fs::create_directories(Bin);
        const std::string Out = Arguments();
        std::ofstream(Bin + "/firefox")
            << "#!/bin/sh\n"
               "{ echo \"$#\"; for A in \"$@\"; do echo \"$A\"; done; } > '"
            << Out << ".part'\nmv '" << Out << ".part' '" << Out << "'\n";
        fs::permissions(Bin + "/firefox", fs::perms::owner_all);
        const char* Path = std::getenv("PATH");
        ProgramEnv = {"PATH=" + Bin + ":" + (Path && *Path ? Path : "/usr/bin:/bin"),
                      "BROWSER=" + Bin + "/firefox",
                      // A desktop of its own: no browser registered for web pages.
                      "XDG_CONFIG_HOME=" + SessionDir() + "/config",
                      "XDG_DATA_HOME=" + SessionDir() + "/data",
                      "XDG_CONFIG_DIRS=" + SessionDir() + "/system-config",
                      "XDG_DATA_DIRS=" + SessionDir() + "/system-data"};
    }

public:
    std::string Arguments() const { return SessionDir() + "/browser-arguments"; }
};

TEST_F(WineVisit, StartsTheBrowserWithTheHomePageAsItsOneArgument) {
    const std::string Main = Picture(TextDisplay);
    Click(At::AboutButton);
    ASSERT_TRUE(WaitForPicture(TextDisplay, [&](const std::string& P) { return P != Main; }))
        << "the about view did not show";
    Snapshot("about-view");
    Click(At::Visit);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Arguments()); }, 30s)) << "no browser started";
    EXPECT_EQ(ReadFile(Arguments()), "1\nhttps://www.example.org/\n");
    EXPECT_TRUE(Program().Running());
    EXPECT_EQ(VisibleProgramWindows(), std::vector<std::string>{Window()});
}

class WineSpinEdit : public WineProgram, public testing::WithParamInterface<SpinCase> {};

TEST_P(WineSpinEdit, ShowsAndUses) {
    CheckSpinCase(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Desktop, WineSpinEdit, testing::ValuesIn(SpinCases),
                         [](const testing::TestParamInfo<SpinCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// "!" swaps in the about view; a click on its text brings back the main view as it was.
TEST_F(WineProgram, AboutViewAndBackKeepTheTextAndTheAmount) {
    const std::string Empty = Picture(TextDisplay);
    ClipboardAfter([&] { Key({"Return"}); });
    ASSERT_TRUE(WaitForPicture(TextDisplay, [&](const std::string& P) { return P != Empty; }));
    const std::string Main = Picture(TextDisplay);
    Click(At::AboutButton);
    ASSERT_TRUE(WaitForPicture(TextDisplay, [&](const std::string& P) { return P != Main; }));
    const std::string About = Picture(TextDisplay);
    Click(At::AboutText);
    EXPECT_TRUE(WaitForPicture(TextDisplay, [&](const std::string& P) { return P == Main; }));
    EXPECT_EQ(ClipboardAfter([&] { Key({"alt+g"}); }), Expected(500));
    Click(At::AboutButton);
    EXPECT_TRUE(WaitForPicture(TextDisplay, [&](const std::string& P) { return P == About; }));
}
