#include "Win32WindowTest.h"

#include "AboutViewScenarios.h"
#include "FailingArrays.h"
#include "FillText.h"
#include "LargestAmount.h"
#include "MainWindowScenarios.h"
#include "MemoWindowGeometry.h"
#include "SourceText.h"
#include "Win32MemoWindow.h"
#include "Win32String.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

using MainWindowTest = Win32WindowTest;

TEST_F(MainWindowTest, WindowIsAFixedDialogFrameCentredOnTheScreen) {
    RECT Client;
    GetClientRect(W(Form), &Client);
    EXPECT_EQ(Client.right, Layout::ClientWidth);
    EXPECT_EQ(Client.bottom, Layout::ClientHeight);
    const auto Style = GetWindowLongPtrW(W(Form), GWL_STYLE);
    EXPECT_EQ(Style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_FALSE(Style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongPtrW(W(Form), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    HMENU Menu = GetSystemMenu(W(Form), FALSE);
    for (UINT Gone : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
        EXPECT_EQ(GetMenuState(Menu, Gone, MF_BYCOMMAND), UINT(-1)) << Gone;
    EXPECT_NE(GetMenuState(Menu, SC_CLOSE, MF_BYCOMMAND), UINT(-1));

    // The whole window, frame included, in the middle of the screen.
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoW(MonitorFromWindow(W(Form), MONITOR_DEFAULTTOPRIMARY), &Monitor);
    const RECT Frame = WindowRect(W(Form));
    EXPECT_LE(
        std::abs((Frame.left + Frame.right) - (Monitor.rcMonitor.left + Monitor.rcMonitor.right)),
        1);
    EXPECT_LE(
        std::abs((Frame.top + Frame.bottom) - (Monitor.rcMonitor.top + Monitor.rcMonitor.bottom)),
        1);
    EXPECT_GT(Frame.bottom - Frame.top, Layout::ClientHeight);
}

// Control sits at Box; a label and the check box grow from there to the room their caption
// needs.
void ExpectPlaced(const TControl* Control, const Layout::TBox& Box) {
    const Layout::TBox Placed = BoxInParent(W(Control));
    if (!dynamic_cast<const TLabel*>(Control) && !dynamic_cast<const TCheckBox*>(Control)) {
        EXPECT_EQ(Placed, Box);
        return;
    }
    EXPECT_EQ(Placed.Left, Box.Left);
    EXPECT_EQ(Placed.Top, Box.Top);
    EXPECT_GE(Placed.Width, Box.Width);
    EXPECT_GE(Placed.Height, Box.Height);
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    for (const auto& [Name, Parent, Box] : Layout::Controls) {
        SCOPED_TRACE(Name);
        const TControl* Child = Control(Name);
        ASSERT_NE(Child, nullptr);
        EXPECT_EQ(Child->Parent()->Name(), Parent);
        EXPECT_EQ(GetParent(W(Child)), W(Child->Parent()));
        ExpectPlaced(Child, Box);
    }
}

TEST_F(MainWindowTest, PresetsSitColumnByColumnAndTheSpinEditFillsTheSixthCell) {
    const char* Captions[] = {"100", "500", "5000", "10000", "50000"};
    ASSERT_EQ(Inner(W(Form->RadioGroup1), WC_BUTTONW).size(), 5u);
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(BoxInParent(Preset(Form->RadioGroup1, I)), Layout::PresetCells[I]) << I;
        EXPECT_EQ(TextOf(Preset(Form->RadioGroup1, I)), Captions[I]);
    }
    // The free sixth cell, in window coordinates, holds the spin edit, which lies above the
    // panel: a point of it finds the spin edit's field.
    const Layout::TBox Cell = Layout::InWindowFromPresets(Layout::SixthCell);
    const Layout::TBox Spin = BoxInParent(W(Form->edtAmount));
    EXPECT_GE(Spin.Left, Cell.Left);
    EXPECT_GE(Spin.Top, Cell.Top - 1);
    EXPECT_LE(Spin.Left + Spin.Width, Cell.Left + Cell.Width);
    EXPECT_LE(Spin.Top + Spin.Height, Cell.Top + Cell.Height);
    EXPECT_EQ(WindowFromPoint(ToScreen(W(Form), {100, 70})), SpinField(Form->edtAmount));
}

struct CaptionCase {
    const char* Name;
    const char* Caption;
    const char* Face;
    int Height;
    bool Bold;
};

TEST_F(MainWindowTest, CaptionsAndFontsAreTheLayouts) {
    const CaptionCase Cases[] = {
        {"btnGenerate", "&Generate and Copy to Clipboard", "Tahoma", -11, false},
        {"btnClose", "&Exit", "Tahoma", -11, false},
        {"cbxAllwaysTop", "Allways On Top", "Tahoma", -11, false},
        {"Label1", "Copy Buffer:", "Tahoma", -11, false},
        {"RadioGroup1", "Amount of Chars/Byte", "Tahoma", -11, false},
        {"SpeedButton1", "!", "Tahoma", -12, true},
        {"Label2", "Lorem Filler", "Tahoma", -16, true},
        {"btnURL", "Visit: www.example.org", "Tahoma", -11, false},
    };
    for (const auto& [Name, Caption, Face, Height, Bold] : Cases) {
        SCOPED_TRACE(Name);
        HWND Window = W(Control(Name));
        EXPECT_EQ(TextOf(Window), Caption);
        LOGFONTW Font{};
        ASSERT_TRUE(
            GetObjectW(HGDIOBJ(SendMessageW(Window, WM_GETFONT, 0, 0)), sizeof Font, &Font));
        EXPECT_EQ(std::wstring(Font.lfFaceName), std::wstring(Face, Face + strlen(Face)));
        EXPECT_EQ(Font.lfHeight, Height);
        EXPECT_EQ(Font.lfWeight >= FW_BOLD, Bold);
    }
    // The check box has its caption on the left; the speed buttons are no Tab stops.
    EXPECT_TRUE(GetWindowLongPtrW(W(Form->cbxAllwaysTop), GWL_STYLE) & BS_LEFTTEXT);
    EXPECT_FALSE(GetWindowLongPtrW(W(Form->SpeedButton1), GWL_STYLE) & WS_TABSTOP);
}

struct ColorCase {
    const char* What;
    HWND (*Window)(TfrmLorem*);
    UINT Message;
    int Face; // the system colour it is painted with
};

// What the system's controls ask their parent for when they paint: the window colour of the
// layout (clBtnFace) for all but the amount's field, which is a page of text.
TEST_F(MainWindowTest, ControlsArePaintedInTheLayoutsColours) {
    const ColorCase Cases[] = {
        {"a label", [](TfrmLorem* F) { return W(F->Label1); }, WM_CTLCOLORSTATIC, COLOR_BTNFACE},
        {"the preset box", [](TfrmLorem* F) { return W(F->RadioGroup1); }, WM_CTLCOLORSTATIC,
         COLOR_BTNFACE},
        {"a preset", [](TfrmLorem* F) { return Preset(F->RadioGroup1, 0); }, WM_CTLCOLORSTATIC,
         COLOR_BTNFACE},
        {"the check box", [](TfrmLorem* F) { return W(F->cbxAllwaysTop); }, WM_CTLCOLORSTATIC,
         COLOR_BTNFACE},
        {"a push button", [](TfrmLorem* F) { return W(F->btnGenerate); }, WM_CTLCOLORBTN,
         COLOR_BTNFACE},
        {"the amount", [](TfrmLorem* F) { return SpinField(F->edtAmount); }, WM_CTLCOLOREDIT,
         COLOR_WINDOW},
    };
    for (const auto& [What, Window, Message, Face] : Cases) {
        SCOPED_TRACE(What);
        HWND Control = Window(Form);
        HDC Dc = GetDC(Control);
        const auto Brush =
            HBRUSH(SendMessageW(GetParent(Control), Message, WPARAM(Dc), LPARAM(Control)));
        EXPECT_EQ(Brush, GetSysColorBrush(Face));
        EXPECT_EQ(GetBkColor(Dc), GetSysColor(Face));
        ReleaseDC(Control, Dc);
    }
}

// The layout's coordinates are made for a text height of 13 pixels, Tahoma's at 8 points.
TEST_F(MainWindowTest, TheLayoutsFontHasTheLayoutsTextHeight) {
    EXPECT_EQ(WidgetSet().TextHeight({"Tahoma", -11, false}), Form->TextHeight());
}

// Each item is one cell of the group wide and high, and a click anywhere in it selects it.
TEST_F(MainWindowTest, AClickAnywhereInAPresetsCellSelectsIt) {
    const POINT Places[] = {{60, 10}, {2, 2}, {64, 20}, {40, 18}};
    for (int Index : {0, 2, 3, 4}) {
        for (POINT Where : Places) {
            SCOPED_TRACE(testing::Message()
                         << "item " << Index << " at " << Where.x << "," << Where.y);
            SendMessageW(Preset(Form->RadioGroup1, 1), BM_CLICK, 0, 0);
            ::ClickAt(Preset(Form->RadioGroup1, Index), Where);
            EXPECT_EQ(Form->RadioGroup1->ItemIndex(), Index);
            EXPECT_EQ(Form->edtAmount->Value(), StrToInt(Form->RadioGroup1->Items().at(Index)));
        }
    }
}

struct TypingCase {
    const char* Typed;
    const char* Text;
    int Value;
};

// A character typed to the field as another program sends it, without the keyboard.
TEST_F(MainWindowTest, CharactersSentToTheAmountFollowTheTypingRule) {
    const TypingCase Cases[] = {{"7", "7", 7}, {"q", "", 0}, {"\r", "", 0}, {"\b", "", 0}};
    for (const auto& [Typed, Text, Value] : Cases) {
        SCOPED_TRACE(testing::Message() << int(Typed[0]));
        SetWindowTextW(SpinField(Form->edtAmount), L"");
        SendMessageW(SpinField(Form->edtAmount), WM_CHAR, WPARAM(Typed[0]), 1);
        EXPECT_EQ(AmountText(), Text);
        EXPECT_EQ(Form->edtAmount->Value(), Value);
    }
}

// Puts Text on the clipboard as another program's copy does.
void CopyElsewhere(std::string_view Text) {
    TOtherProgram Other;
    Other.Copy(Text);
}

// The middle of the upper or lower arrow.
POINT Arrow(HWND Arrows, bool Up) {
    RECT Client;
    GetClientRect(Arrows, &Client);
    return {Client.right / 2, Up ? Client.bottom / 4 : Client.bottom * 3 / 4};
}

TEST_F(MainWindowTest, TheArrowButtonsStepByOne) {
    HWND Arrows = SpinArrows(Form->edtAmount);
    ::ClickAt(Arrows, Arrow(Arrows, true));
    EXPECT_EQ(AmountText(), "501");
    ::ClickAt(Arrows, Arrow(Arrows, false));
    ::ClickAt(Arrows, Arrow(Arrows, false));
    EXPECT_EQ(AmountText(), "499");
    // Stepping puts the focus in the field.
    EXPECT_EQ(GetFocus(), SpinField(Form->edtAmount));
}

TEST_F(MainWindowTest, HoldingAnArrowButtonRepeatsTheStep) {
    HWND Arrows = SpinArrows(Form->edtAmount);
    const POINT Screen = ToScreen(Arrows, Arrow(Arrows, true));
    SetCursorPos(Screen.x, Screen.y);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    // One step at a time, however long the button is held.
    std::vector<int> Seen;
    EXPECT_TRUE(PumpUntil([&] {
        if (Seen.empty() || Seen.back() != Form->edtAmount->Value())
            Seen.push_back(Form->edtAmount->Value());
        return Form->edtAmount->Value() >= 505;
    }));
    MouseButton(MOUSEEVENTF_LEFTUP);
    const int Released = Form->edtAmount->Value();
    for (std::size_t I = 1; I < Seen.size(); ++I)
        EXPECT_EQ(Seen[I], Seen[I - 1] + 1);
    PumpFor(20); // no step comes after the release
    EXPECT_EQ(Form->edtAmount->Value(), Released);
}

struct Keystroke {
    WORD Key;
    unsigned Mods = mNone;
};

struct EditingCase {
    const char* What;
    const char* Start; // with the caret at its end
    std::vector<Keystroke> Keys;
    const char* Text;
};

TEST_F(MainWindowTest, EditingKeysEditTheAmount) {
    const EditingCase Cases[] = {
        {"Delete", "12345", {{VK_HOME}, {VK_DELETE}}, "2345"},
        {"BackSpace", "12345", {{VK_BACK}}, "1234"},
        {"Home and End", "345", {{VK_HOME}, {'1'}, {VK_END}, {'6'}}, "13456"},
        {"Shift+arrows select",
         "12345",
         {{VK_LEFT, mShift}, {VK_LEFT, mShift}, {VK_DELETE}},
         "123"},
        {"a letter is refused", "12", {{'A'}}, "12"},
        {"Alt+letters type nothing", "12", {{'A', mAlt}, {'B', mAlt}, {'Z', mAlt}}, "12"},
        {"Alt+digit types nothing", "12", {{'5', mAlt}}, "12"},
        {"Escape types nothing", "12", {{VK_ESCAPE}}, "12"},
    };
    for (const auto& [What, Start, Keys, Text] : Cases) {
        SCOPED_TRACE(What);
        TypeAmount(Start);
        ASSERT_EQ(AmountText(), Start);
        for (const Keystroke& K : Keys)
            Press(K.Key, K.Mods);
        EXPECT_EQ(AmountText(), Text);
        EXPECT_EQ(GetFocus(), SpinField(Form->edtAmount));
    }
}

// As the system's dialog manager does (and Qt does not): an access key gives its button the
// focus as it presses it.
TEST_F(MainWindowTest, AnAccessKeyGivesItsButtonTheFocus) {
    SetFocus(SpinField(Form->edtAmount));
    Press('G', mAlt);
    EXPECT_EQ(TextOf(W(Form->mmoLorem)).size(), 500u);
    EXPECT_EQ(GetFocus(), W(Form->btnGenerate));
}

String Fill(int Amount) {
    return GenerateFillText(SourceText, Amount);
}

class GenerateTest : public MainWindowTest, public testing::WithParamInterface<int> {};

TEST_P(GenerateTest, ShowsTheTextAndPutsItOnTheClipboard) {
    const int Amount = GetParam();
    Form->edtAmount->SetValue(Amount);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    const String Expected = Fill(Amount);
    ASSERT_EQ(Expected.Length(), std::size_t(Amount));
    EXPECT_TRUE(TextOf(W(Form->mmoLorem)) == Expected.View());
    EXPECT_TRUE(ReadText() == Expected.View());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
}

INSTANTIATE_TEST_SUITE_P(Amounts, GenerateTest, testing::Values(1, 2, 100, 19303, 19304, 50000));

TEST_F(MainWindowTest, PresetsGenerateTheirAmounts) {
    for (int Index = 0; Index < 5; ++Index) {
        SendMessageW(Preset(Form->RadioGroup1, Index), BM_CLICK, 0, 0);
        ClickAt(Form->btnGenerate);
        const String Expected = Fill(StrToInt(Form->RadioGroup1->Items().at(Index)));
        EXPECT_TRUE(TextOf(W(Form->mmoLorem)) == Expected.View()) << Index;
        EXPECT_TRUE(ReadText() == Expected.View()) << Index;
    }
}

TEST_F(MainWindowTest, AFailedGenerateShowsTheErrorBoxAndRestoresTheCursor) {
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    TShownBoxes Shown;
    Shown.WhileShown = [&] {
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    };
    Form->edtAmount->SetValue(2147483647);
    RefuseLargeArrays = true;
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    RefuseLargeArrays = false;
    ASSERT_EQ(Shown.Boxes.size(), 1u);
    EXPECT_EQ(Shown.Boxes[0].Caption, "Lorem Filler");
    EXPECT_EQ(Shown.Boxes[0].Text, "Out of memory.");
    EXPECT_EQ(TextOf(W(Form->mmoLorem)), "");
    EXPECT_TRUE(ReadText() == Fill(500).View());
    // The program carries on.
    Form->edtAmount->SetValue(500);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(W(Form->mmoLorem)).size(), 500u);
}

// The largest amount, with the memory for it: the text is shown, and Windows's clipboard is
// offered it without a copy. (Wine ends a program that puts a block of 2 GiB or more on the
// clipboard, so the text must not be rendered until another program asks for it.) Wine's
// clipboard cannot take it at all, nor has the 32-bit program room for the clipboard's copy of
// it: there the copy step fails with the error box, and the clipboard keeps another program's
// text.
TEST_F(MainWindowTest, TheLargestAmountIsShownAndOfferedWithoutACopy) {
    TOtherProgram Other;
    Other.Copy("before");
    TShownBoxes Shown;
    Form->edtAmount->SetValue(LargestAmountHeld);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    Pump();
    const std::vector<std::string> Boxes = Shown.Texts();
    if (Boxes == std::vector<std::string>{"Out of memory."} && !ProgramIs32Bit) {
        // A machine without the memory shows the error box.
        EXPECT_EQ(SendMessageW(W(Form->mmoLorem), WM_GETTEXTLENGTH, 0, 0), 0);
    } else {
        EXPECT_EQ(SendMessageW(W(Form->mmoLorem), WM_GETTEXTLENGTH, 0, 0), LargestAmountHeld);
        EXPECT_EQ(Form->mmoLorem->Text().Data(), Form->mmoTemp->Text().Data());
        if (UnderWine() || ProgramIs32Bit) {
            EXPECT_EQ(Boxes, std::vector<std::string>{"The text is too large for the clipboard."});
            EXPECT_EQ(GetClipboardOwner(), Other.Window());
            EXPECT_EQ(ReadText(), "before");
            // One text, held once by each of the two memos.
            EXPECT_EQ(Form->mmoLorem->Text().Chars().use_count(), 2);
        } else {
            EXPECT_TRUE(Boxes.empty());
            // One text, held once by each of the two memos and by the clipboard's offer.
            EXPECT_EQ(Form->mmoLorem->Text().Chars().use_count(), 3);
        }
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    Form->edtAmount->SetValue(500);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    EXPECT_TRUE(ReadText() == Fill(500).View());
}

// Amounts the 32-bit program has no room for in its address space: the real allocation fails,
// and the user sees what any failed Generate shows.
TEST_F(MainWindowTest, AnAmountWithoutRoomShowsOutOfMemoryAndTheProgramCarriesOn) {
    if (!ProgramIs32Bit)
        GTEST_SKIP() << "the 64-bit program has room for every amount";
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    for (const std::int32_t Amount : AmountsWithoutRoom) {
        SCOPED_TRACE(Amount);
        TShownBoxes Shown;
        Shown.WhileShown = [&] { EXPECT_EQ(Screen->Cursor(), crDefault); };
        Form->edtAmount->SetValue(Amount);
        SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
        EXPECT_EQ(Shown.Texts(), std::vector<std::string>{"Out of memory."});
        EXPECT_EQ(TextOf(W(Form->mmoLorem)), "");
        EXPECT_EQ(TextOf(W(Form->mmoTemp)), "");
        EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
        EXPECT_TRUE(ReadText() == Fill(500).View());
    }
    // The largest it holds is shown, but has no room for the clipboard's copy beside it.
    TShownBoxes Shown;
    Form->edtAmount->SetValue(LargestAmountHeld);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(W(Form->mmoLorem), WM_GETTEXTLENGTH, 0, 0), LargestAmountHeld);
    EXPECT_EQ(Shown.Texts(), std::vector<std::string>{"The text is too large for the clipboard."});
    EXPECT_TRUE(ReadText() == Fill(500).View());
}

// The hourglass is the whole application's while it is set: every window of the program
// shows it, and the windows' own cursors come back with crDefault.
TEST_F(MainWindowTest, TheHourglassIsEveryWindowsWhileItIsSet) {
    const HWND Windows[] = {W(Form), W(Form->btnGenerate), SpinField(Form->edtAmount),
                            W(Form->mmoLorem)};
    const auto CursorOver = [](HWND Window) {
        SetCursor(nullptr);
        SendMessageW(Window, WM_SETCURSOR, WPARAM(Window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const HCURSOR Wait = LoadCursorW(nullptr, IDC_WAIT);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(GetCursor(), Wait);
    for (HWND Window : Windows)
        EXPECT_EQ(CursorOver(Window), Wait);
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_NE(GetCursor(), Wait);
    for (HWND Window : Windows)
        EXPECT_NE(CursorOver(Window), Wait);
    EXPECT_EQ(CursorOver(SpinField(Form->edtAmount)), LoadCursorW(nullptr, IDC_IBEAM));
}

// What the error box showed, read while it is up.
struct TShownBox {
    HWND Owner = nullptr;
    std::string Caption, Text;
    bool ErrorIcon = false;
    std::vector<int> Buttons; // the ids of the buttons shown
};
TShownBox ShownBox;

BOOL CALLBACK ReadBoxChild(HWND Child, LPARAM) {
    wchar_t Class[32] = {};
    GetClassNameW(Child, Class, 32);
    const auto Style = GetWindowLongPtrW(Child, GWL_STYLE);
    if (std::wstring_view(Class) == L"Button" && (Style & WS_VISIBLE))
        ShownBox.Buttons.push_back(GetDlgCtrlID(Child));
    if (std::wstring_view(Class) == L"Static" && (Style & SS_TYPEMASK) == SS_ICON)
        ShownBox.ErrorIcon =
            HICON(SendMessageW(Child, STM_GETICON, 0, 0)) == LoadIconW(nullptr, IDI_ERROR);
    if (std::wstring_view(Class) == L"Static" && (Style & SS_TYPEMASK) != SS_ICON &&
        ShownBox.Text.empty())
        ShownBox.Text = TextOf(Child);
    return TRUE;
}

void CALLBACK ReadTheBox(HWND, UINT, UINT_PTR Timer, DWORD) {
    HWND Box = FindWindowW(L"#32770", nullptr);
    if (!Box || !IsWindowVisible(Box))
        return;
    KillTimer(nullptr, Timer);
    ShownBox.Owner = GetWindow(Box, GW_OWNER);
    ShownBox.Caption = TextOf(Box);
    EnumChildWindows(Box, ReadBoxChild, 0);
    // Answered as a user would.
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
}

TEST_F(MainWindowTest, TheStandardErrorBoxIsAnErrorBoxWithTheTitleAndOk) {
    SetTimer(nullptr, 0, 50, ReadTheBox);
    Application->ShowException("The disk is full");
    EXPECT_EQ(ShownBox.Owner, W(Form));
    EXPECT_EQ(ShownBox.Caption, "Lorem Filler");
    EXPECT_EQ(ShownBox.Text, "The disk is full.");
    EXPECT_TRUE(ShownBox.ErrorIcon);
    EXPECT_EQ(ShownBox.Buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(IsWindowVisible(W(Form)));
}

TEST_F(MainWindowTest, AlwaysOnTopSwitchesOnlyTheStacking) {
    HWND Window = W(Form);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    SetFocus(W(Form->cbxAllwaysTop));
    const RECT Before = WindowRect(Window);
    for (bool On : {false, true, false}) {
        SCOPED_TRACE(On);
        Press(VK_SPACE);
        EXPECT_EQ(Checked(W(Form->cbxAllwaysTop)), On);
        EXPECT_EQ(bool(GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_TOPMOST), On);
        EXPECT_EQ(Form->FormStyle(), On ? fsStayOnTop : fsNormal);
        // The same window, where it was, with its content and focus.
        EXPECT_EQ(W(Form), Window);
        EXPECT_TRUE(IsWindow(Window));
        const RECT After = WindowRect(Window);
        EXPECT_TRUE(EqualRect(&Before, &After));
        EXPECT_TRUE(IsWindowVisible(Window));
        EXPECT_EQ(GetForegroundWindow(), Window);
        EXPECT_EQ(GetFocus(), W(Form->cbxAllwaysTop));
        EXPECT_EQ(TextOf(W(Form->mmoLorem)).size(), 500u);
    }
}

TWin32MemoWindow* MemoWindow(const TControl* Memo) {
    return TWin32MemoWindow::FromHandle(W(Memo));
}

TEST_F(MainWindowTest, TheDisplayShowsTheMemosOwnBytes) {
    Form->edtAmount->SetValue(10000000);
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    TWin32MemoWindow* Display = MemoWindow(Form->mmoLorem);
    ASSERT_NE(Display, nullptr);
    ASSERT_EQ(Form->mmoLorem->Text().Length(), 10000000u);
    EXPECT_EQ(Display->Host().Text().Data(), Form->mmoLorem->Text().Data());
    EXPECT_EQ(MemoWindow(Form->mmoTemp)->Host().Text().Data(), Form->mmoLorem->Text().Data());
    EXPECT_EQ(Display->Host().TopOffset(), 0);
    SCROLLINFO Bar{sizeof Bar, SIF_ALL};
    GetScrollInfo(W(Form->mmoLorem), SB_VERT, &Bar);
    EXPECT_EQ(Bar.nPos, 0);
    EXPECT_GT(Bar.nMax, 10000000 / 200);

    SetFocus(W(Form->mmoLorem));
    Press(VK_END, mCtrl);
    EXPECT_EQ(Display->Host().VisibleEnd(), 10000000);
    GetScrollInfo(W(Form->mmoLorem), SB_VERT, &Bar);
    EXPECT_EQ(Bar.nPos, Bar.nMax - int(Bar.nPage) + 1);
    // A new text starts at the top again.
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    EXPECT_EQ(Display->Host().TopOffset(), 0);
}

struct MemoLookCase {
    const char* Name;
    bool Edge, VerticalBar, Wraps, Enabled;
    int Face;
};

TEST_F(MainWindowTest, TheMemosLookAsTheLayoutSays) {
    const MemoLookCase Cases[] = {
        {"mmoLorem", true, true, true, true, COLOR_BTNFACE},
        {"Memo1", false, false, true, false, COLOR_BTNFACE},
    };
    for (const auto& [Name, Edge, VerticalBar, Wraps, Enabled, Face] : Cases) {
        SCOPED_TRACE(Name);
        HWND Window = W(Control(Name));
        EXPECT_EQ(bool(GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE), Edge);
        EXPECT_EQ(bool(GetWindowLongPtrW(Window, GWL_STYLE) & WS_VSCROLL), VerticalBar);
        EXPECT_FALSE(GetWindowLongPtrW(Window, GWL_STYLE) & WS_HSCROLL);
        EXPECT_EQ(bool(IsWindowEnabled(Window)), Enabled);
        EXPECT_EQ(TWin32MemoWindow::FromHandle(Window)->Host().WordWrap(), Wraps);
        HDC Screen = GetDC(nullptr);
        HDC Dc = CreateCompatibleDC(Screen);
        HBITMAP Bitmap = CreateCompatibleBitmap(Screen, 4, 4);
        HGDIOBJ Old = SelectObject(Dc, Bitmap);
        SendMessageW(Window, WM_PRINTCLIENT, WPARAM(Dc), PRF_CLIENT);
        EXPECT_EQ(GetPixel(Dc, 1, 1), GetSysColor(Face));
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
        ReleaseDC(nullptr, Screen);
    }
}

struct CopyCase {
    const char* What;
    std::vector<Keystroke> Select; // in the display, from the start of its text
    std::size_t Length;            // of the text copied, from its start
};

// The user's copy from the display goes through the front end, which puts the selection on
// the clipboard.
TEST_F(MainWindowTest, TheUsersCopyFromTheDisplayPutsTheSelectionOnTheClipboard) {
    const CopyCase Cases[] = {
        {"Ctrl+A", {{'A', mCtrl}}, 500},
        {"Shift+Right three times",
         {{VK_RIGHT, mShift}, {VK_RIGHT, mShift}, {VK_RIGHT, mShift}},
         3},
    };
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    for (const auto& [What, Select, Length] : Cases) {
        SCOPED_TRACE(What);
        CopyElsewhere("other");
        SetFocus(W(Form->mmoLorem));
        Press(VK_HOME, mCtrl);
        for (const Keystroke& K : Select)
            Press(K.Key, K.Mods);
        Press('C', mCtrl);
        EXPECT_TRUE(ReadText() == Fill(500).View().substr(0, Length));
    }
}

TEST_F(MainWindowTest, ACopyThatFailsShowsTheErrorBoxAndTheProgramCarriesOn) {
    SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
    TShownBoxes Shown;
    const auto& Boxes = Shown.Boxes;
    // Another program holds the clipboard open.
    HANDLE Opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE Release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE Holder = CreateThread(
        nullptr, 0,
        [](void* Events) WINAPI -> DWORD {
            auto* Handles = static_cast<HANDLE*>(Events);
            OpenClipboard(nullptr);
            SetEvent(Handles[0]);
            WaitForSingleObject(Handles[1], INFINITE);
            CloseClipboard();
            return 0;
        },
        std::array<HANDLE, 2>{Opened, Release}.data(), 0, nullptr);
    WaitForSingleObject(Opened, INFINITE);
    SetFocus(W(Form->mmoLorem));
    Press('A', mCtrl);
    Press('C', mCtrl);
    SetEvent(Release);
    WaitForSingleObject(Holder, INFINITE);
    for (HANDLE H : {Opened, Release, Holder})
        CloseHandle(H);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text.rfind("Cannot open clipboard", 0), 0u) << Boxes[0].Text;
    // The program carries on: the next copy goes to the clipboard.
    Press('C', mCtrl);
    EXPECT_TRUE(ReadText() == Fill(500).View());
    EXPECT_EQ(Boxes.size(), 1u);
}

Layout::TBox Scaled(const Layout::TBox& Box, int Dpi) {
    return {MulDiv(Box.Left, Dpi, 96), MulDiv(Box.Top, Dpi, 96), MulDiv(Box.Width, Dpi, 96),
            MulDiv(Box.Height, Dpi, 96)};
}

// Moved to a monitor of other pixels per inch, the window lays itself out for them: its
// client area, its controls and their fonts grow with them, and come back. (The sizes fit the
// screen of Wine's null display driver, to which a window larger than it is cut.)
TEST_F(MainWindowTest, TheWindowFollowsThePixelsPerInchOfItsMonitor) {
    for (int Dpi : {144, 120, 96}) {
        SCOPED_TRACE(Dpi);
        RECT Suggested = WindowRect(W(Form));
        SendMessageW(W(Form), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), LPARAM(&Suggested));
        RECT Client;
        GetClientRect(W(Form), &Client);
        EXPECT_EQ(Client.right, MulDiv(Layout::ClientWidth, Dpi, 96));
        EXPECT_EQ(Client.bottom, MulDiv(Layout::ClientHeight, Dpi, 96));
        for (const auto& [Name, Parent, Box] : Layout::Controls) {
            SCOPED_TRACE(Name);
            ExpectPlaced(Control(Name), Scaled(Box, Dpi));
        }
        for (int I = 0; I < 5; ++I)
            EXPECT_EQ(BoxInParent(Preset(Form->RadioGroup1, I)),
                      Scaled(Layout::PresetCells[I], Dpi));
        LOGFONTW Font{};
        GetObjectW(HGDIOBJ(SendMessageW(W(Form->btnGenerate), WM_GETFONT, 0, 0)), sizeof Font,
                   &Font);
        EXPECT_EQ(Font.lfHeight, MulDiv(-11, Dpi, 96));
        GetObjectW(HGDIOBJ(SendMessageW(W(Form->Label2), WM_GETFONT, 0, 0)), sizeof Font, &Font);
        EXPECT_EQ(Font.lfHeight, MulDiv(-16, Dpi, 96));
    }
}

// The columns and rows that Draw inks in a picture of Size on the face colour.
template <class TDraw> RECT InkOf(SIZE Size, TDraw Draw) {
    HDC Screen = GetDC(nullptr);
    HDC Dc = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Size.cx, Size.cy);
    HGDIOBJ Old = SelectObject(Dc, Bitmap);
    const RECT All{0, 0, Size.cx, Size.cy};
    FillRect(Dc, &All, GetSysColorBrush(COLOR_BTNFACE));
    Draw(Dc);
    RECT Ink{Size.cx, Size.cy, 0, 0};
    for (int Y = 0; Y < Size.cy; ++Y)
        for (int X = 0; X < Size.cx; ++X)
            if (GetPixel(Dc, X, Y) != GetSysColor(COLOR_BTNFACE))
                Ink = {std::min<LONG>(Ink.left, X), std::min<LONG>(Ink.top, Y),
                       std::max<LONG>(Ink.right, X + 1), std::max<LONG>(Ink.bottom, Y + 1)};
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
    ReleaseDC(nullptr, Screen);
    return Ink;
}

// At large fonts (144 pixels per inch) as at the layout's own, each label draws its caption
// whole: its picture holds all the ink of the caption drawn freely in the label's font.
TEST_F(MainWindowTest, EveryLabelDrawsItsCaptionWholeAtEachPixelsPerInch) {
    for (int Dpi : {144, 96}) {
        SCOPED_TRACE(Dpi);
        RECT Suggested = WindowRect(W(Form));
        SendMessageW(W(Form), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), LPARAM(&Suggested));
        for (const char* Name : {"Label1", "Label2"}) {
            SCOPED_TRACE(Name);
            HWND Label = W(Control(Name));
            RECT Client;
            GetClientRect(Label, &Client);
            const RECT Drawn = InkOf({Client.right, Client.bottom}, [&](HDC Dc) {
                SendMessageW(Label, WM_PRINTCLIENT, WPARAM(Dc), PRF_CLIENT);
            });
            const std::wstring Caption = ToWide(Control(Name)->Caption().View());
            const RECT Free = InkOf({4 * Client.right, 4 * Client.bottom}, [&](HDC Dc) {
                HGDIOBJ Old = SelectObject(Dc, HGDIOBJ(SendMessageW(Label, WM_GETFONT, 0, 0)));
                SetBkMode(Dc, TRANSPARENT);
                TextOutW(Dc, 0, 0, Caption.c_str(), int(Caption.size()));
                SelectObject(Dc, Old);
            });
            EXPECT_EQ(Drawn.right - Drawn.left, Free.right - Free.left);
            EXPECT_EQ(Drawn.bottom - Drawn.top, Free.bottom - Free.top);
        }
    }
}

// The blank columns between the caption of a check box with its caption on the left and its
// box, in a picture of it: the box is the last run of inked columns.
int CaptionSpacing(HWND Box) {
    RECT Client;
    GetClientRect(Box, &Client);
    std::vector<bool> Inked;
    InkOf({Client.right, Client.bottom}, [&](HDC Dc) {
        SendMessageW(Box, WM_PRINTCLIENT, WPARAM(Dc), PRF_CLIENT | PRF_ERASEBKGND);
        for (int X = 0; X < Client.right; ++X) {
            bool Ink = false;
            for (int Y = 0; Y < Client.bottom && !Ink; ++Y)
                Ink = GetPixel(Dc, X, Y) != GetSysColor(COLOR_BTNFACE);
            Inked.push_back(Ink);
        }
    });
    int X = int(Inked.size()) - 1;
    for (; X >= 0 && !Inked[std::size_t(X)]; --X) {
    }
    for (; X >= 0 && Inked[std::size_t(X)]; --X) {
    }
    int Spacing = 0;
    for (; X >= 0 && !Inked[std::size_t(X)]; --X)
        ++Spacing;
    return X >= 0 ? Spacing : -1;
}

// At large fonts the check box keeps the spacing between its caption and its box that it has
// at the layout's own pixels per inch, grown with them.
TEST_F(MainWindowTest, TheCheckBoxKeepsItsCaptionsSpacingAtLargeFonts) {
    HWND Box = W(Form->cbxAllwaysTop);
    const int AtLayout = CaptionSpacing(Box);
    ASSERT_GT(AtLayout, 0);
    for (int Dpi : {144, 96}) {
        SCOPED_TRACE(Dpi);
        RECT Suggested = WindowRect(W(Form));
        SendMessageW(W(Form), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), LPARAM(&Suggested));
        EXPECT_GE(CaptionSpacing(Box), MulDiv(AtLayout, Dpi, 96) - 1);
    }
    EXPECT_EQ(CaptionSpacing(Box), AtLayout);
}

struct CloseCase {
    const char* What;
    void (*Close)(TfrmLorem*);
};

// The window is closed while the message loop runs; the loop ends, and what the program has
// on the clipboard stays there.
TEST_F(MainWindowTest, ExitAndTheCloseBoxEndTheMessageLoop) {
    const CloseCase Cases[] = {
        {"Exit", [](TfrmLorem* F) { PostMessageW(W(F->btnClose), BM_CLICK, 0, 0); }},
        {"the close box", [](TfrmLorem* F) { PostMessageW(W(F), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& [What, Close] : Cases) {
        SCOPED_TRACE(What);
        Form->Show();
        Pump();
        SendMessageW(W(Form->btnGenerate), BM_CLICK, 0, 0);
        Close(Form);
        // Should the loop not end, a timer ends it and the test fails.
        static bool TimedOut;
        TimedOut = false;
        const UINT_PTR Timer =
            SetTimer(nullptr, 0, 20'000, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
                TimedOut = true;
                PostQuitMessage(0);
            });
        WidgetSet().Run();
        KillTimer(nullptr, Timer);
        EXPECT_FALSE(TimedOut);
        EXPECT_FALSE(IsWindowVisible(W(Form)));
        EXPECT_TRUE(IsWindow(W(Form)));
        // The text is on the clipboard by itself, for when the program has ended.
        EXPECT_FALSE(IsWindow(GetClipboardOwner()));
        EXPECT_TRUE(ReadText() == Fill(500).View());
    }
}

// The shared scenarios under Wine: input as SendInput gives it, other programs as they send.
class MainWindowScenario : public MainWindowTest,
                           public testing::WithParamInterface<TMainWindowScenario>,
                           public TMainWindowDriver {
protected:
    TfrmLorem& Form() override { return *MainWindowTest::Form; }
    std::string WindowTitle() override { return TextOf(W(&Form())); }
    bool StaysOnTop() override {
        return GetWindowLongPtrW(W(&Form()), GWL_EXSTYLE) & WS_EX_TOPMOST;
    }
    bool Showing(const TControl* Control) override { return IsWindowVisible(W(Control)); }
    bool Checked(const TControl* CheckBox) override { return ::Checked(W(CheckBox)); }
    bool PresetChecked(int Index) override { return ::Checked(Preset(Form().RadioGroup1, Index)); }
    std::string MemoText(const TMemo* Memo) override { return TextOf(W(Memo)); }
    // What the window's surface holds, the system's caret included.
    std::string Picture(const TControl* Control) override {
        const HWND Window = W(Control);
        RECT Client{};
        GetClientRect(Window, &Client);
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof Info.bmiHeader;
        Info.bmiHeader.biWidth = Client.right;
        Info.bmiHeader.biHeight = -Client.bottom;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        HDC Dc = GetDC(Window);
        HDC Memory = CreateCompatibleDC(Dc);
        void* Bits = nullptr;
        HBITMAP Bitmap = CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        HGDIOBJ Old = SelectObject(Memory, Bitmap);
        BitBlt(Memory, 0, 0, Client.right, Client.bottom, Dc, 0, 0, SRCCOPY);
        GdiFlush();
        std::string Pixels(static_cast<const char*>(Bits),
                           std::size_t(Client.right) * 4 * std::size_t(Client.bottom));
        SelectObject(Memory, Old);
        DeleteObject(Bitmap);
        DeleteDC(Memory);
        ReleaseDC(Window, Dc);
        return Pixels;
    }
    std::string ClipboardText() override { return ReadText().value_or(""); }
    std::string ControlFocus() {
        const HWND Focus = GetFocus();
        for (HWND At = Focus; At; At = GetParent(At))
            for (TComponent* Component : Form().Components()) {
                auto* Control = dynamic_cast<TControl*>(Component);
                if (!Control || W(Control) != At)
                    continue;
                const auto Presets = Inner(At, WC_BUTTONW);
                const auto Item = std::find(Presets.begin(), Presets.end(), Focus);
                return Control->Name().ToStdString() +
                       (Item != Presets.end() ? "/" + std::to_string(Item - Presets.begin()) : "");
            }
        return Focus ? "another window" : "";
    }
    void ClickPreset(int Index) override { ::ClickAt(Preset(Form().RadioGroup1, Index), {20, 10}); }
    void ClickGenerate() override { SendMessageW(W(Form().btnGenerate), BM_CLICK, 0, 0); }
    void ClickMemoAt(const TMemo* Memo, std::size_t Offset) override {
        const RECT Char = DrawnAt(*TWin32MemoWindow::FromHandle(W(Memo)), TMemoPos(Offset));
        ::ClickAt(W(Memo), {Char.left + 1, (Char.top + Char.bottom) / 2});
    }
    void Press(TScenarioKey Key) override {
        // In the order of TScenarioKey.
        const Keystroke Keys[] = {{VK_UP},     {VK_DOWN},   {VK_LEFT},          {VK_RIGHT},
                                  {VK_RETURN}, {VK_SPACE},  {VK_TAB},           {VK_TAB, mShift},
                                  {'G', mAlt}, {'E', mAlt}, {VK_RIGHT, mShift}, {'C', mCtrl}};
        ::Press(Keys[int(Key)].Key, Keys[int(Key)].Mods);
    }
    void TypeAmount(std::string_view Text) override { MainWindowTest::TypeAmount(Text); }
    void PasteAmount(std::string_view Text) override {
        CopyElsewhere(Text);
        SetFocus(SpinField(Form().edtAmount));
        SendMessageW(SpinField(Form().edtAmount), EM_SETSEL, 0, -1);
        ::Press('V', mCtrl);
    }
    void SetAmountText(std::string_view Text) override {
        SetWindowTextA(SpinField(Form().edtAmount), std::string(Text).c_str());
        SetFocus(SpinField(Form().edtAmount));
    }
    std::string AmountText() override { return MainWindowTest::AmountText(); }
    bool WaitFor(const std::function<bool()>& Done) override { return PumpUntil(Done); }
    Layout::TBox Box(const TControl* Control) override { return BoxInParent(W(Control)); }
    std::string ShownText(const TControl* Control) override { return TextOf(W(Control)); }
    bool ShownEnabled(const TControl* Control) override { return IsWindowEnabled(W(Control)); }
    bool ShownPressed(const TControl* Button) override {
        return SendMessageW(W(Button), BM_GETSTATE, 0, 0) & BST_PUSHED;
    }
    // The form's own window keeps the focus, as a dialog's does.
    std::string NoControlFocus() override { return "the form"; }
    std::string Focus() override {
        return GetFocus() == W(&Form()) ? NoControlFocus() : ControlFocus();
    }
    void ClickOn(const TControl* Control, TScenarioPoint At) override {
        ::ClickAt(W(Control), {At.X, At.Y});
    }
    void GiveFocus(const TControl* Control) override {
        SetFocus(Control == Form().edtAmount ? SpinField(Form().edtAmount) : W(Control));
    }
    void GivePresetFocus(int Index) override { SetFocus(Preset(Form().RadioGroup1, Index)); }
    void TypeKeys(std::string_view Text) override { ::Type(Text); }
};

TEST_P(MainWindowScenario, Runs) {
    GetParam().Run(*this);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, MainWindowScenario, testing::ValuesIn(MainWindowScenarios),
                         ScenarioName);
INSTANTIATE_TEST_SUITE_P(AboutView, MainWindowScenario, testing::ValuesIn(AboutViewScenarios),
                         ScenarioName);

} // namespace
