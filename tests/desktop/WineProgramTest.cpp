// lorem-filler.exe, the Windows program, under Wine on the test's desktop: its window as
// openbox and other X clients see it, driven with real input, its text read by xclip, and
// Visit reaching a browser on the Linux side through Wine's HTML-file open command.
#include "ProgramPoints.h"
#include "SameText.h"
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

// What a window manager draws in the title bar and the task bar: _NET_WM_ICON, as width,
// height and pixels of each size, one after the other.
std::vector<unsigned long> Icons(const DesktopSession& Session) {
    const std::string Report = Session.Tool(
        {"xprop", "-id", Session.Window(), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
    std::vector<unsigned long> Values;
    std::istringstream In(Report.substr(std::min(Report.find('=') + 1, Report.size())));
    for (std::string Item; std::getline(In, Item, ',');)
        Values.push_back(std::stoul(Item, nullptr, 0));
    return Values;
}

// The program's own icon, which Wine hands on at the sizes Windows asks of it, and not the
// one that Wine gives a window that has none of its own.
TEST_F(WineProgram, HandsWindowManagersItsOwnIcon) {
    const auto Values = Icons(*this);
    std::vector<unsigned long> Sizes;
    for (std::size_t At = 0; At + 2 <= Values.size(); At += 2 + Values[At] * Values[At + 1]) {
        const unsigned long Width = Values[At], Height = Values[At + 1];
        ASSERT_EQ(Width, Height);
        ASSERT_LE(At + 2 + Width * Height, Values.size());
        Sizes.push_back(Width);
        const auto Pixel = [&](unsigned long X, unsigned long Y) {
            return Values[At + 2 + Y * Width + X];
        };
        // The page is opaque in the middle and the corners are clear.
        EXPECT_EQ(Pixel(Width / 2, Height / 2) >> 24, 255u) << Width;
        EXPECT_EQ(Pixel(0, 0) >> 24, 0u) << Width;
    }
    std::sort(Sizes.begin(), Sizes.end());
    EXPECT_EQ(Sizes, (std::vector<unsigned long>{16, 32}));

    StartWindowsProgram(WindowsProgram("tests/win32/clipboard_offer.exe"), {"show", "1"},
                        "Clipboard Offer");
    EXPECT_NE(Icons(*this), Values);
}

// A dialog frame: Wine's motif hints give neither minimizing nor maximizing (openbox takes
// only moving and resizing from them, and lists minimizing for every normal window).
TEST_F(WineProgram, OffersNeitherMinimizeNorMaximize) {
    // Flags, functions, decorations, ...
    constexpr unsigned long FunctionsGiven = 1, FuncAll = 1, FuncMinimize = 8, FuncMaximize = 16,
                            DecorAll = 1, DecorMinimize = 32, DecorMaximize = 64;
    std::vector<unsigned long> Motif;
    std::istringstream In(Property("_MOTIF_WM_HINTS"));
    for (std::string Item; std::getline(In, Item, ',');)
        Motif.push_back(std::stoul(Item, nullptr, 0));
    ASSERT_GE(Motif.size(), 3u);
    ASSERT_TRUE(Motif[0] & FunctionsGiven);
    EXPECT_FALSE(Motif[1] & (FuncAll | FuncMinimize | FuncMaximize)) << Motif[1];
    EXPECT_FALSE(Motif[2] & (DecorAll | DecorMinimize | DecorMaximize)) << Motif[2];

    const std::string Allowed = Property("_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(Contains(Allowed, "_NET_WM_ACTION_MAXIMIZE"));
    EXPECT_FALSE(Contains(Allowed, "_NET_WM_ACTION_RESIZE"));
    EXPECT_TRUE(Contains(Allowed, "_NET_WM_ACTION_CLOSE"));
}

TEST_F(WineProgram, StaysOnTopFromTheStart) {
    EXPECT_TRUE(Above()) << State();
}

// The check box switches the live window's stacking: the same X window, never unmapped,
// re-created, reparented, moved or resized.
TEST_F(WineProgram, CheckBoxSwitchesTheStackingOfTheSameWindow) {
    const std::string Id = Window();
    const Rect Before = ClientRect();

    ChildProcess::Options Watch;
    Watch.Argv = {"stdbuf", "-oL", "xev", "-id", Id, "-event", "structure", "-event", "property"};
    Watch.Env = ToolEnv();
    const std::string Log = SessionDir() + "/xev.log";
    Watch.StdoutPath = Log;
    ChildProcess Watcher(Watch);
    const auto Logged = [&](const std::string& What) { return Contains(ReadFile(Log), What); };
    // A property of our own marks the moment the watcher listens.
    ASSERT_TRUE(WaitUntil([&] {
        Tool({"xprop", "-id", Id, "-f", "_LOREM_TEST_SYNC", "8s", "-set", "_LOREM_TEST_SYNC", "1"});
        return bool(Logged("_LOREM_TEST_SYNC"));
    }));

    for (const bool On : {false, true, false}) {
        SCOPED_TRACE(On ? "switched on" : "switched off");
        Click(At::AllwaysOnTop);
        EXPECT_TRUE(WaitUntil([&] { return Above() == On; })) << State();
        EXPECT_EQ(ClientRect(), Before);
        EXPECT_TRUE(Viewable());
    }
    EXPECT_EQ(VisibleProgramWindows(), std::vector<std::string>{Id});
    Watcher.Stop();
    for (const char* Event : {"UnmapNotify", "DestroyNotify", "ReparentNotify", "MapNotify"})
        EXPECT_FALSE(Logged(Event)) << Event << " while switching";
    // Openbox tells the window where it stands after each restacking, as it always does.
    const std::string Events = ReadFile(Log);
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

INSTANTIATE_TEST_SUITE_P(
    Desktop, WineEnding,
    testing::Values(EndingCase{"ExitButton", 500, [](WineProgram& T) { T.Click(At::Exit); }},
                    EndingCase{"ExitButtonAfter1000000", 1000000,
                               [](WineProgram& T) { T.Click(At::Exit); }},
                    EndingCase{"AltE", 500, [](WineProgram& T) { T.Key({"alt+e"}); }},
                    EndingCase{"AltF4", 500, [](WineProgram& T) { T.Key({"alt+F4"}); }},
                    EndingCase{"CloseBox", 500, [](WineProgram& T) { T.ClickCloseBox(); }}),
    [](const testing::TestParamInfo<EndingCase>& Info) { return std::string(Info.param.Name); });

// The largest amount, then Exit: Wine cannot take a clipboard block that large from the
// program (it used to end the program with "partial write" as the text was rendered at exit),
// so the text is not kept, but the program still ends well.
TEST_F(WineProgram, ExitAfterTheLargestAmountEndsWithStatusZero) {
    ClipboardTakenOverBy([&] {
        TypeAmount(2147483647);
        Key({"alt+g"});
    });
    Click(At::Exit);
    const auto Status = Program().WaitFor(60s);
    ASSERT_TRUE(Status.has_value()) << "still running";
    EXPECT_EQ(*Status, 0) << ProgramOutput();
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

// What the spin edit makes of a user's typing, pasting and arrow keys, read back as a user
// takes it: select from Home to End, copy.
struct WineSpinCase {
    const char* Name;
    enum { Typed, Pasted, Keys } How;
    const char* Input;
    const char* Shown;
    // The amount Generate then uses, or -1 where it reads as 0 and leaves nothing to copy.
    std::int32_t Amount;
};

void PrintTo(const WineSpinCase& Case, std::ostream* Out) {
    *Out << '"' << Case.Input << '"';
}

class WineSpinEdit : public WineProgram, public testing::WithParamInterface<WineSpinCase> {};

TEST_P(WineSpinEdit, ShowsAndUses) {
    const WineSpinCase& Case = GetParam();
    const std::vector<std::string> SelectAll = {"End", "shift+Home"};
    const auto Then = [&](std::vector<std::string> Keys, const std::vector<std::string>& More) {
        Keys.insert(Keys.end(), More.begin(), More.end());
        return Keys;
    };
    if (Case.How == WineSpinCase::Pasted)
        OfferClipboard(Case.Input);
    Click(At::Amount);
    std::string Shown;
    switch (Case.How) {
    case WineSpinCase::Typed:
        Key(Then(SelectAll, {"BackSpace"}));
        Type(Case.Input);
        Shown = ClipboardAfter([&] { Key(Then(SelectAll, {"ctrl+c"})); });
        break;
    case WineSpinCase::Pasted:
        // The offered text stays on the clipboard until the copy that reads the field.
        Shown = ClipboardAfter(
            [&] { Key(Then(Then(SelectAll, {"ctrl+v"}), Then(SelectAll, {"ctrl+c"}))); });
        break;
    case WineSpinCase::Keys: {
        std::istringstream Sequence(Case.Input);
        Key({std::istream_iterator<std::string>(Sequence), std::istream_iterator<std::string>()});
        Shown = ClipboardAfter([&] { Key(Then(SelectAll, {"ctrl+c"})); });
        break;
    }
    }
    EXPECT_EQ(Shown, Case.Shown);
    if (Case.Amount >= 0) {
        const std::string Text = ClipboardAfter([&] { Key({"alt+g"}); });
        EXPECT_TRUE(SameText(Text, Expected(Case.Amount)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, WineSpinEdit,
    testing::Values(WineSpinCase{"NegativeBecomesZero", WineSpinCase::Typed, "-7", "0", -1},
                    WineSpinCase{"LoneMinusStays", WineSpinCase::Typed, "-", "-", -1},
                    WineSpinCase{"LettersRefused", WineSpinCase::Typed, "12abc3", "123", 123},
                    WineSpinCase{"BlankRefused", WineSpinCase::Typed, "4 2", "42", 42},
                    WineSpinCase{"PastedDollarHex", WineSpinCase::Pasted, "$1F", "$1F", 31},
                    WineSpinCase{"PastedTrailingBlankReadsAsZero", WineSpinCase::Pasted, "12 ",
                                 "12 ", -1},
                    WineSpinCase{"UpStepsByOne", WineSpinCase::Keys, "Up", "501", 501},
                    WineSpinCase{"DownStepsByOne", WineSpinCase::Keys, "Down", "499", 499},
                    WineSpinCase{"HomeAndEnd", WineSpinCase::Keys, "Home 1 End 2", "15002", 15002}),
    [](const testing::TestParamInfo<WineSpinCase>& Info) { return std::string(Info.param.Name); });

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
