#include "Win32WindowTest.h"

#include "TemporaryFolder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

class AboutViewTest : public Win32WindowTest {
protected:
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

// Visit, through the system's registry and shell.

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
        FRecord = FDir + "\\record";
        for (const char* Folder : {"\\bin", "\\current"})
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
    const TTemporaryFolder FFolder{"lorem-visit"};
    const std::string FDir = FFolder.Path();
    std::string FRecord;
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
