// lorem-filler.exe, the Windows program, under Wine on the test's desktop: its window as
// openbox and other X clients see it, driven with real input, its text read by xclip, and
// Visit reaching a browser on the Linux side through Wine's HTML-file open command.
#include "LargestAmount.h"
#include "ProgramPoints.h"
#include "ProgramScenarios.h"
#include "SameText.h"
#include "SpinEditCases.h"
#include "WindowChecks.h"
#include "WineDesktopTest.h"

#include "Files.h"

#include "FillText.h"
#include "SourceText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

std::string Expected(std::int32_t Amount) {
    return GenerateFillText(SourceText, Amount).ToStdString();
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
};

// Wine hands the icon on at the sizes Windows asks of it.
const ProgramTraits WineTraits{{16, 32}};

// The program's own icon (HandsWindowManagersItsIcon checks its sizes), not the one that Wine
// gives a window that has none of its own.
TEST_F(WineProgram, HandsWindowManagersItsOwnIcon) {
    const auto Values = IconValues(*this);

    StartWindowsProgram(WindowsProgram("tests/win32/clipboard_offer.exe"), {"show", "1"},
                        "Clipboard Offer");
    EXPECT_NE(IconValues(*this), Values);
}

// The scenarios of both programs (ProgramScenarios.h), for the Windows program.
class WineProgramScenarios : public WineProgram,
                             public testing::WithParamInterface<ProgramScenario> {};

TEST_P(WineProgramScenarios, Scenario) {
    GetParam().Run(*this, WineTraits);
}

INSTANTIATE_TEST_SUITE_P(Desktop, WineProgramScenarios, testing::ValuesIn(MainWindowScenarios),
                         ScenarioName);
INSTANTIATE_TEST_SUITE_P(Stacking, WineProgramScenarios, testing::ValuesIn(StackingScenarios),
                         ScenarioName);

// The README's line for the program on a desktop, cmake/wine-run alone, with no desktop
// process started before it: the text is still there well after Exit (Wine's desktop process
// that the program itself would start ends 0.7 s after its last window, and the text with it).
class WineRunAlone : public WineProgram {
protected:
    WineRunAlone() { SessionStartsDesktop = false; }
};

TEST_F(WineRunAlone, LeavesTheTextOnTheClipboardAfterExit) {
    ClipboardTakenOverBy([&] {
        Scenario::TypeAmount(*this, 500);
        Key({"alt+g"});
    });
    Click(At::Exit);
    ASSERT_EQ(Program().WaitFor(30s), 0);
    // Well past the moment that desktop process would have ended.
    EXPECT_TRUE(HoldsThroughout([&] { return DesktopProcessRunning(); }, 3s))
        << "Wine's desktop process ended after the program";
    EXPECT_TRUE(SameText(ReadClipboard({}, 60s), Expected(500)));
}

// Amounts the program cannot put on the clipboard: the 64-bit program's largest is too large
// for Wine's clipboard (Wine would end the program with "partial write" while rendering it),
// so the text is shown and the copy step fails with the error box; the 32-bit program has no
// room for it at all ("Out of memory."), and shows nothing, and its own largest it shows, but
// has no room for the clipboard's copy beside it, so the copy step fails the same way. Either
// way the clipboard keeps another client's text, which readers still get after Exit, which
// ends the program with status 0.
TEST_F(WineProgram, TheLargestAmountsShowTheErrorBoxAndLeaveTheClipboardAsItWas) {
    OfferClipboard("before");
    const std::string Empty = Picture(TextDisplay);
    struct TCase {
        std::int32_t Amount;
        bool Shown;
    };
    std::vector<TCase> Cases{{2147483647, !WindowsBuildIs32Bit()}};
    if (WindowsBuildIs32Bit())
        Cases.push_back({LargestAmountOf32BitProgram, true});
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Amount);
        Scenario::TypeAmount(*this, Case.Amount);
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
        ASSERT_TRUE(WaitUntil([&] { return VisibleProgramWindows().size() == 1; }))
            << "the error box stayed";
        if (!Case.Shown)
            EXPECT_EQ(Picture(TextDisplay), Empty) << "a text is shown";
        else
            EXPECT_TRUE(WaitForPicture(TextDisplay, [&](const std::string& P) {
                return P != Empty;
            })) << "the text is not shown";
        EXPECT_EQ(ReadClipboard(), "before");
    }
    Click(At::Exit);
    const auto Status = Program().WaitFor(60s);
    ASSERT_TRUE(Status.has_value()) << "still running";
    EXPECT_EQ(*Status, 0) << ProgramOutput();
    EXPECT_EQ(ReadClipboard(), "before");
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
