#include "Win32WindowTest.h"

#include "AboutText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

class AboutViewTest : public Win32WindowTest {
protected:
    bool MainViewShown() const {
        return IsWindowVisible(W(Form->pnlTop)) && IsWindowVisible(W(Form->pnlLorem)) &&
               !IsWindowVisible(W(Form->pnlInfo)) &&
               BoxInParent(W(Form->pnlTop)) == Layout::Box("pnlTop") &&
               BoxInParent(W(Form->pnlLorem)) == Layout::Box("pnlLorem") &&
               BoxInParent(W(Form->mmoLorem)) == Layout::Box("mmoLorem");
    }
    bool AboutViewShown() const {
        return !IsWindowVisible(W(Form->pnlTop)) && !IsWindowVisible(W(Form->pnlLorem)) &&
               IsWindowVisible(W(Form->pnlInfo)) &&
               BoxInParent(W(Form->pnlInfo)) == Layout::AboutView;
    }
    void ShowAbout() {
        ClickAt(Form->SpeedButton1);
        ASSERT_TRUE(AboutViewShown());
    }
};

TEST_F(AboutViewTest, ShowsTheTitleTheNoteAndTheVersion) {
    ShowAbout();
    EXPECT_EQ(TextOf(W(Form->Label2)), "Lorem Filler");
    EXPECT_EQ(TextOf(W(Form->btnURL)).rfind("Visit: ", 0), 0u);
    EXPECT_FALSE(IsWindowEnabled(W(Form->Memo1)));
    EXPECT_TRUE(About::IsTheText(TextOf(W(Form->Memo1))));
}

// The colour at a point of what a window draws of its client area.
COLORREF PixelOf(HWND Window, POINT At) {
    RECT Client;
    GetClientRect(Window, &Client);
    HDC Screen = GetDC(nullptr);
    HDC Dc = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Client.right, Client.bottom);
    HGDIOBJ Old = SelectObject(Dc, Bitmap);
    SendMessageW(Window, WM_PRINTCLIENT, WPARAM(Dc), PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF Color = GetPixel(Dc, At.x, At.y);
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
    ReleaseDC(nullptr, Screen);
    return Color;
}

// The about view's panel has a raised edge of one pixel, lit from the top left; the main
// view's panels have none.
TEST_F(AboutViewTest, ThePanelHasARaisedBevel) {
    ShowAbout();
    const Layout::TBox View = Layout::AboutView;
    EXPECT_EQ(PixelOf(W(Form->pnlInfo), {0, 0}), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(W(Form->pnlInfo), {View.Width / 2, 0}), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(W(Form->pnlInfo), {View.Width - 1, View.Height - 1}),
              GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(W(Form->pnlInfo), {1, 1}), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelOf(W(Form->pnlTop), {0, 0}), GetSysColor(COLOR_BTNFACE));
}

struct Place {
    const char* What;
    const TControl* (*Control)(TfrmLorem*);
    POINT Where;
};

TEST_F(AboutViewTest, AClickOnTheTextOrThePanelReturnsWithEverythingAsItWas) {
    SendMessageW(Preset(Form->RadioGroup1, 2), BM_CLICK, 0, 0);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    const std::string Shown = TextOf(W(Form->mmoLorem));
    ASSERT_EQ(Shown.size(), 5000u);

    // The about text is disabled: a click on it is the panel's.
    const Place Places[] = {
        {"the about text", [](TfrmLorem* F) -> const TControl* { return F->Memo1; }, {100, 40}},
        {"the bare panel", [](TfrmLorem* F) -> const TControl* { return F->pnlInfo; }, {6, 370}},
        {"the panel's edge", [](TfrmLorem* F) -> const TControl* { return F->pnlInfo; }, {200, 0}},
    };
    for (const auto& [What, Control, Where] : Places) {
        SCOPED_TRACE(What);
        ShowAbout();
        ClickAt(Control(Form), Where);
        EXPECT_TRUE(MainViewShown());
        EXPECT_EQ(TextOf(W(Form->mmoLorem)), Shown);
        EXPECT_EQ(AmountText(), "5000");
        EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 2);
        EXPECT_TRUE(Checked(Preset(Form->RadioGroup1, 2)));
    }
}

TEST_F(AboutViewTest, AnEnabledAboutTextTakesTheClickItself) {
    // Enabled, the memo gets the click and its own handler brings the main view back.
    Form->Memo1->SetEnabled(true);
    ShowAbout();
    ClickAt(Form->Memo1, {100, 40});
    EXPECT_TRUE(MainViewShown());
}

TEST_F(AboutViewTest, AClickOnTheTitleChangesNothing) {
    ShowAbout();
    ClickAt(Form->Label2);
    EXPECT_TRUE(AboutViewShown());
}

TEST_F(AboutViewTest, TheCoveredAmountStaysReachableByTab) {
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    ShowAbout();
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), SpinField(Form->edtAmount));
    Press(VK_UP);
    EXPECT_EQ(AmountText(), "501");
    EXPECT_TRUE(AboutViewShown());
}

struct FocusCase {
    const char* What;
    HWND (*Focus)(TfrmLorem*); // nullptr: where the start put it
};

// The switch takes the focus from the hidden panels' control and gives it to none: a digit
// typed then goes nowhere, and Tab reaches the covered spin edit.
TEST_F(AboutViewTest, TheSwitchLeavesNoControlWithTheFocus) {
    const FocusCase Cases[] = {
        {"Generate, right after start", nullptr},
        {"a preset", [](TfrmLorem* F) { return Preset(F->RadioGroup1, 1); }},
        {"the check box", [](TfrmLorem* F) { return W(F->cbxAllwaysTop); }},
        {"Exit", [](TfrmLorem* F) { return W(F->btnClose); }},
        {"the text display", [](TfrmLorem* F) { return W(F->mmoLorem); }},
    };
    for (const auto& [What, Focus] : Cases) {
        SCOPED_TRACE(What);
        if (Focus)
            SetFocus(Focus(Form));
        ShowAbout();
        EXPECT_EQ(GetFocus(), W(Form));
        Type("7");
        EXPECT_EQ(AmountText(), "500");
        Press(VK_TAB);
        EXPECT_EQ(GetFocus(), SpinField(Form->edtAmount));
        Type("7");
        EXPECT_EQ(AmountText(), "7");
        ClickAt(Form->Memo1, {100, 40});
        ASSERT_TRUE(MainViewShown());
        Form->edtAmount->SetValue(500);
    }
}

TEST_F(AboutViewTest, TheAmountKeepsTheFocusItHad) {
    SetFocus(SpinField(Form->edtAmount));
    ShowAbout();
    EXPECT_EQ(GetFocus(), SpinField(Form->edtAmount));
}

// Generate and Exit are hidden with their panel: their access keys do nothing, and nothing
// is typed into the covered amount that has the focus.
TEST_F(AboutViewTest, HiddenButtonsTakeNoAccessKeys) {
    ShowAbout();
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), SpinField(Form->edtAmount));
    Press('G', mAlt);
    Press('E', mAlt);
    EXPECT_EQ(AmountText(), "500");
    EXPECT_EQ(TextOf(W(Form->mmoLorem)), "");
    EXPECT_TRUE(IsWindowVisible(W(Form)));
    EXPECT_TRUE(AboutViewShown());
}

// --- Visit, through the system's registry and shell --------------------------------------------

const char* const CommandKey = "htmlfile\\shell\\open\\command";

// The HTML files' open command as the system has it, put back when the test ends.
class TSavedCommand {
public:
    TSavedCommand() {
        HKEY Key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, CommandKey, 0, KEY_QUERY_VALUE, &Key) != ERROR_SUCCESS)
            return;
        DWORD Type = 0, Size = 0;
        if (RegQueryValueExA(Key, "", nullptr, &Type, nullptr, &Size) == ERROR_SUCCESS) {
            std::string Data(Size, '\0');
            RegQueryValueExA(Key, "", nullptr, &Type, reinterpret_cast<BYTE*>(Data.data()), &Size);
            FValue.emplace(Type, Data);
        }
        RegCloseKey(Key);
    }
    ~TSavedCommand() {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, CommandKey);
        if (FValue)
            Set(FValue->first, FValue->second);
    }
    static void Set(DWORD Type, const std::string& Data) {
        HKEY Key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, CommandKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &Key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(Key, "", 0, Type, reinterpret_cast<const BYTE*>(Data.data()),
                       DWORD(Data.size()));
        RegCloseKey(Key);
    }

private:
    std::optional<std::pair<DWORD, std::string>> FValue;
};

// Clicking a speed button leaves the focus where it was.
TEST_F(AboutViewTest, VisitLeavesTheFocusWhereItWas) {
    // No program is registered for web pages: the click starts nothing.
    TSavedCommand Saved;
    RegDeleteTreeA(HKEY_CLASSES_ROOT, CommandKey);
    ShowAbout();
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), SpinField(Form->edtAmount));
    ClickAt(Form->btnURL);
    EXPECT_EQ(GetFocus(), SpinField(Form->edtAmount));
}

// The stand-in browser beside this test program, as a Windows path.
std::string RecorderPath() {
    char Path[MAX_PATH] = {};
    std::string Result(Path, GetModuleFileNameA(nullptr, Path, MAX_PATH));
    return Result.substr(0, Result.find_last_of('\\') + 1) + "record_arguments.exe";
}

struct VisitCase {
    const char* What;
    DWORD Type;          // REG_NONE: no open command at all
    const char* Command; // {B}: the browser's absolute path, {D}: its folder's
    bool Started;
    const char* Box; // nullptr: no error box
    friend void PrintTo(const VisitCase& Case, std::ostream* Out) { *Out << Case.What; }
};

// Copies of the stand-in: the browser, at an absolute path, and in the current folder the
// programs that a command naming no absolute path would reach there ("%1.exe" for a quoted
// "%1"); each writes down its path, so the record says which one ran.
class VisitTest : public AboutViewTest, public testing::WithParamInterface<VisitCase> {
protected:
    void SetUp() override {
        char Temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, Temp);
        FDir = std::string(Temp) + "lorem-visit-" + std::to_string(GetCurrentProcessId());
        FRecord = FDir + "\\record";
        for (const char* Folder : {"", "\\bin", "\\current"})
            CreateDirectoryA((FDir + Folder).c_str(), nullptr);
        for (const std::string& Copy :
             {Browser(), FDir + "\\current\\%1.exe", FDir + "\\current\\browser.exe"})
            ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), Copy.c_str(), FALSE)) << Copy;
        std::remove(FRecord.c_str());
        GetCurrentDirectoryA(MAX_PATH, FBefore);
        SetCurrentDirectoryA((FDir + "\\current").c_str());
        SetEnvironmentVariableA("LOREM_RECORD_ARGUMENTS", FRecord.c_str());
        AboutViewTest::SetUp();
    }
    void TearDown() override {
        AboutViewTest::TearDown();
        SetCurrentDirectoryA(FBefore);
        for (const std::string& File :
             {Browser(), FDir + "\\current\\%1.exe", FDir + "\\current\\browser.exe", FRecord})
            DeleteFileA(File.c_str());
        for (const char* Folder : {"\\bin", "\\current", ""})
            RemoveDirectoryA((FDir + Folder).c_str());
    }
    std::string Browser() const { return FDir + "\\bin\\browser.exe"; }
    std::string Expand(std::string Command) const {
        for (const auto& [Token, Text] : {std::pair{"{B}", Browser()}, std::pair{"{D}", FDir}})
            for (auto At = Command.find(Token); At != std::string::npos; At = Command.find(Token))
                Command.replace(At, 3, Text);
        return Command;
    }
    // The path of the stand-in that was started and the arguments it was given, one per
    // line; none while none was started.
    std::optional<std::string> Recorded() const {
        std::ifstream In(FRecord, std::ios::binary);
        if (!In)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(In), {});
    }

    TSavedCommand FSaved;
    std::string FDir, FRecord;
    char FBefore[MAX_PATH] = {};
};

TEST_P(VisitTest, OpensTheHomePageInTheRegisteredProgram) {
    const VisitCase& Case = GetParam();
    RegDeleteTreeA(HKEY_CLASSES_ROOT, CommandKey);
    if (Case.Type != REG_NONE)
        TSavedCommand::Set(Case.Type, Expand(Case.Command) +
                                          (Case.Type == REG_DWORD ? "" : std::string(1, '\0')));
    TShownBoxes Shown;
    ShowAbout();
    ClickAt(Form->btnURL);

    if (Case.Started) {
        ASSERT_TRUE(PumpUntil([&] { return Recorded().has_value(); }));
        // The home page, as the one argument; the switches stored after the path stay behind.
        EXPECT_EQ(Recorded(), Browser() + "\nhttps://www.example.org/\n");
    } else {
        PumpFor(40);
        EXPECT_EQ(Recorded(), std::nullopt);
    }
    const std::vector<std::string> Boxes = Shown.Texts();
    if (Case.Box) {
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0], Case.Box);
    } else {
        EXPECT_TRUE(Boxes.empty());
    }
    EXPECT_TRUE(AboutViewShown());
}

INSTANTIATE_TEST_SUITE_P(
    Registry, VisitTest,
    testing::Values(VisitCase{"QuotedWithPlaceholder", REG_SZ, "\"{B}\" \"%1\"", true, nullptr},
                    VisitCase{"QuotedWithSwitches", REG_SZ, "\"{B}\" -osint -url \"%1\"", true,
                              nullptr},
                    VisitCase{"Expandable", REG_EXPAND_SZ, "\"{B}\" \"%1\"", true, nullptr},
                    VisitCase{"UnquotedWithQuotedPlaceholder", REG_SZ, "{B} \"%1\"", true, nullptr},
                    VisitCase{"UnquotedWithPlaceholder", REG_SZ, "{B} %1", true, nullptr},
                    VisitCase{"UnquotedAlone", REG_SZ, "{B}", true, nullptr},
                    VisitCase{"LeadingBlanks", REG_SZ, "  \"{B}\" %1", true, nullptr},
                    VisitCase{"RelativeName", REG_SZ, "browser.exe \"%1\"", false, nullptr},
                    VisitCase{"MissingFile", REG_SZ, "\"{D}\\gone.exe\" \"%1\"", false, nullptr},
                    VisitCase{"UnclosedQuote", REG_SZ, "\"{B} %1", false, nullptr},
                    VisitCase{"Empty", REG_SZ, "", false, nullptr},
                    VisitCase{"NoKey", REG_NONE, "", false, nullptr},
                    VisitCase{"WrongType", REG_DWORD, "1234", false, "Invalid data type for ''"}),
    [](const auto& Info) { return std::string(Info.param.What); });

} // namespace
