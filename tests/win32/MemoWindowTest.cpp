// The memo window under Wine: in a shown window of the test's own, driven by the input that
// Wine delivers (SendInput) and by the messages that scroll bars, wheels and other programs send.

#include "ClipboardReader.h"
#include "FillText.h"
#include "LargestAmount.h"
#include "MemoCases.h"
#include "MemoWindowGeometry.h"
#include "SourceText.h"
#include "Win32Clipboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Handles what is queued for this thread's windows and returns as soon as the queue is empty. Each
// turn peeks afresh, so messages posted while another is being handled are taken too.
void Pump() {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
}

// Waits, handling messages, until Done() or some seconds have passed.
void PumpUntil(const std::function<bool()>& Done) {
    // At most 200 waits of 25 ms, about five seconds when nothing arrives. Each wait ends early on
    // a message, so a busy queue uses up the rounds sooner. Nothing tells the caller which way the
    // loop ended: it must check its condition again.
    for (int Round = 0; Round < 200 && !Done(); ++Round) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
        Pump();
    }
}

// The generator takes a 32-bit length, so Length must fit in one.
String Fill(std::size_t Length) {
    return GenerateFillText(SourceText, std::int32_t(Length));
}

// Input as the user gives it.

void Send(std::vector<INPUT> Inputs) {
    // The events go in with one call, so no other input can come between them. A failed assertion
    // leaves only this function, before the messages are handled; the test that called it goes on.
    ASSERT_EQ(SendInput(UINT(Inputs.size()), Inputs.data(), sizeof(INPUT)), Inputs.size());
    Pump();
}

INPUT KeyInput(WORD Key, bool Up) {
    INPUT Input{};
    Input.type = INPUT_KEYBOARD;
    Input.ki.wVk = Key;
    // VK_PRIOR to VK_DOWN is one run of codes: the page keys, End, Home and the four arrows.
    // Without the extended flag, these and Insert would be the keys of the numeric pad.
    const bool Extended = (Key >= VK_PRIOR && Key <= VK_DOWN) || Key == VK_INSERT;
    Input.ki.dwFlags = (Up ? KEYEVENTF_KEYUP : 0) | (Extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return Input;
}

// Bits to be combined with |, which is why Press takes them as a plain unsigned.
enum TMods : unsigned { mNone = 0, mShift = 1, mCtrl = 2 };

// One key pressed and let go, with the modifiers held around it.
void Press(WORD Key, unsigned Mods = mNone) {
    std::vector<INPUT> Inputs;
    if (Mods & mShift)
        Inputs.push_back(KeyInput(VK_SHIFT, false));
    if (Mods & mCtrl)
        Inputs.push_back(KeyInput(VK_CONTROL, false));
    Inputs.push_back(KeyInput(Key, false));
    Inputs.push_back(KeyInput(Key, true));
    // The modifiers are let go in the reverse order. Press(VK_END, mCtrl) sends four events: Ctrl
    // down, End down, End up, Ctrl up. A modifier left down would change the keys and clicks of
    // later steps.
    if (Mods & mCtrl)
        Inputs.push_back(KeyInput(VK_CONTROL, true));
    if (Mods & mShift)
        Inputs.push_back(KeyInput(VK_SHIFT, true));
    Send(Inputs);
}

INPUT MouseInput(DWORD Flags, POINT Screen = {}) {
    INPUT Input{};
    Input.type = INPUT_MOUSE;
    Input.mi.dwFlags = Flags;
    // Absolute positions run from 0 to 65535 over the primary screen, whatever its size. On a
    // screen 1024 pixels wide, X = 512 becomes 512 * 65535 / 1023 = 32799, and the last pixel,
    // 1023, becomes 65535.
    if (Flags & MOUSEEVENTF_ABSOLUTE) {
        Input.mi.dx = Screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        Input.mi.dy = Screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    return Input;
}

INPUT MoveTo(POINT Screen) {
    return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, Screen);
}

// The button events carry no position: they happen where the pointer is, so a MoveTo has to come
// before them.
const INPUT ButtonDown = MouseInput(MOUSEEVENTF_LEFTDOWN);
const INPUT ButtonUp = MouseInput(MOUSEEVENTF_LEFTUP);

// Client is a copy that ClientToScreen changes in place; the caller's point stays as it was.
POINT ToScreen(HWND Window, POINT Client) {
    ClientToScreen(Window, &Client);
    return Client;
}

// The middle pixel, or the one left of the middle: a click right of a character's middle
// puts the caret after it.
POINT Centre(const RECT& Rect) {
    // A rectangle from 10 to 17 covers the pixels 10 to 16 and gives 10 + 6 / 2 = 13, the middle
    // one. From 10 to 18 it gives 10 + 7 / 2 = 13 as well, the one left of the middle.
    return {Rect.left + (Rect.right - Rect.left - 1) / 2,
            Rect.top + (Rect.bottom - Rect.top - 1) / 2};
}

// Drags the vertical scroll bar's thumb with the mouse to Fraction of its track (1: the end).
// The arrows are as high as the system says (Wine's dxyLineButton is another size).
void DragThumb(HWND Window, double Fraction) {
    SCROLLBARINFO Bar{};
    // The call fails unless the structure's size is filled in first.
    Bar.cbSize = sizeof Bar;
    ASSERT_TRUE(GetScrollBarInfo(Window, OBJID_VSCROLL, &Bar));
    const RECT& Rect = Bar.rcScrollBar; // on the screen; the thumb from its top
    const int X = (Rect.left + Rect.right) / 2;
    const int Arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int Thumb = Bar.xyThumbBottom - Bar.xyThumbTop;
    // How far the thumb can travel. With a bar 255 high, arrows of 17 and a thumb of 21, that is
    // 255 - 34 - 21 = 200.
    const int Track = Rect.bottom - Rect.top - 2 * Arrow - Thumb;
    // The thumb is taken at its middle, and To is reckoned for its middle as well, so its top
    // moves by the same distance as the mouse. In the example above, a Fraction of 0.5 ends 17 +
    // 10 + 100 = 127 pixels below the bar's top.
    const int From = Rect.top + Bar.xyThumbTop + Thumb / 2;
    const int To = Rect.top + Arrow + Thumb / 2 + int(Fraction * Track);
    Send({MoveTo({X, From}), ButtonDown, MoveTo({X, (From + To) / 2}), MoveTo({X, To}), ButtonUp});
}

// The window around the memo.

// A top-level window, shown and in the foreground, that counts the clicks and wheel turns that
// reach it.
class TParentWindow {
public:
    TParentWindow() {
        // Registered once, by the first window made, since a second registration under the same
        // name would fail. Later windows use the same atom.
        static const ATOM Class = [] {
            WNDCLASSEXW Class{};
            Class.cbSize = sizeof Class;
            Class.lpfnWndProc = Proc;
            Class.hInstance = GetModuleHandleW(nullptr);
            Class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            Class.lpszClassName = L"MemoWindowTestParent";
            return RegisterClassExW(&Class);
        }();
        // The last argument hands this object to Proc, which gets its first messages before
        // CreateWindowExW returns and FHandle is set.
        FHandle = CreateWindowExW(0, MAKEINTATOM(Class), L"Memo test", WS_OVERLAPPEDWINDOW, 100,
                                  100, 500, 400, nullptr, nullptr, GetModuleHandleW(nullptr), this);
        ShowWindow(FHandle, SW_SHOW);
        // The keys that SendInput makes go to the foreground window's thread, so without this they
        // could end up in another window.
        SetForegroundWindow(FHandle);
        Pump();
    }
    // This destroys the child windows too, so whatever owns a child should let go of it first.
    ~TParentWindow() { DestroyWindow(FHandle); }
    TParentWindow(const TParentWindow&) = delete;
    TParentWindow& operator=(const TParentWindow&) = delete;

    HWND Handle() const { return FHandle; }
    // Left button presses, whether on the parent's own area or on a disabled child.
    int Clicks = 0;
    // Wheel messages sent on by a child: DefWindowProcW passes those that a window leaves to it up
    // to its parent.
    int Wheels = 0;

private:
    static LRESULT CALLBACK Proc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
        if (Message == WM_NCCREATE)
            SetWindowLongPtrW(Window, GWLP_USERDATA,
                              LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams));
        // Null until WM_NCCREATE has stored the pointer. A top-level window gets WM_GETMINMAXINFO
        // before that, hence the tests of Self below.
        auto* Self = reinterpret_cast<TParentWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
        if (Self && Message == WM_LBUTTONDOWN)
            ++Self->Clicks;
        if (Self && Message == WM_MOUSEWHEEL)
            ++Self->Wheels;
        // The counted messages go on to the default handling as well; counting changes nothing in
        // what they do.
        return DefWindowProcW(Window, Message, WParam, LParam);
    }
    HWND FHandle;
};

// The display memo as the program's window has it: its size and font, a sunken edge, a
// vertical scroll bar, word wrap; in the foreground with the focus.
class MemoWindowTest : public testing::Test {
protected:
    void SetUp() override {
        Memo = std::make_unique<TWin32MemoWindow>(Parent.Handle(),
                                                  WS_VISIBLE | WS_VSCROLL | WS_TABSTOP,
                                                  WS_EX_CLIENTEDGE, RECT{5, 5, 403, 264});
        Memo->SetFont(Font);
        // The user's copy as the program answers it (TMemo::CopyToClipboard): the selection to
        // the clipboard, unless it is empty.
        Memo->CopyRequested = [this] {
            if (const String Part = Memo->Host().SelText(); !Part.IsEmpty())
                OfferClipboardText(Part);
        };
        SetFocus(Memo->Handle());
        Pump();
    }
    ~MemoWindowTest() override {
        Memo.reset();
        DeleteObject(Font);
    }

    void SetText(const String& Text) {
        FText = Text;
        Memo->Host().SetText(Text);
    }
    HWND Handle() const { return Memo->Handle(); }
    TMemoPos Size() const { return TMemoPos(FText.Length()); }
    std::string_view Part(TMemoPos From, TMemoPos To) const {
        return FText.View().substr(std::size_t(From), std::size_t(To - From));
    }
    // Where the user points at the character at Offset, on the screen.
    POINT ScreenAt(TMemoPos Offset) const {
        return ToScreen(Handle(), Centre(DrawnAt(*Memo, Offset)));
    }
    SCROLLINFO VerticalBar() const {
        SCROLLINFO Info{};
        Info.cbSize = sizeof Info;
        Info.fMask = SIF_ALL;
        GetScrollInfo(Handle(), SB_VERT, &Info);
        return Info;
    }
    void VScroll(WORD Action) { SendMessageW(Handle(), WM_VSCROLL, Action, 0); }
    void Wheel(int Delta, WORD Keys = 0) {
        SendMessageW(Handle(), WM_MOUSEWHEEL, MAKEWPARAM(Keys, Delta), MAKELPARAM(150, 150));
    }

    // Declared before Memo, so that its window exists before the memo is made in it.
    TParentWindow Parent;
    // A negative height asks for characters 11 pixels high, not for a line cell of that height.
    HFONT Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             0, L"Tahoma");
    std::unique_ptr<TWin32MemoWindow> Memo;
    String FText;
};

// The thumb's last place: Windows counts the page inside the range.
int BarEnd(const SCROLLINFO& Bar) {
    // With a range of 0 to 99 and a page of 10, the last place is 99 - 10 + 1 = 90: the page then
    // covers 90 to 99.
    return Bar.nMax - int(Bar.nPage) + 1;
}

// The text as other programs read it.

struct TextCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // the others in its suite.
    const char* Name;
    std::size_t Length;
    std::size_t Room; // the reader's buffer in characters, its NUL included; 0: all of it
    bool Ansi;        // a reader of the ANSI messages, which Wine converts
};

class MemoWindowText : public MemoWindowTest, public testing::WithParamInterface<TextCase> {};

TEST_P(MemoWindowText, OtherProgramsReadTheWholeTextOrWhatFits) {
    const TextCase& Case = GetParam();
    SetText(Fill(Case.Length));
    EXPECT_EQ(Memo->Host().Text().Chars(), FText.Chars()) << "the memo shares the text";
    const std::size_t Room = Case.Room ? Case.Room : Case.Length + 1;
    const std::size_t Expected = std::min(Case.Length, Room - 1);
    if (Case.Ansi) {
        EXPECT_EQ(SendMessageA(Handle(), WM_GETTEXTLENGTH, 0, 0), LRESULT(Case.Length));
        std::string Buffer(Room, 'x');
        EXPECT_EQ(SendMessageA(Handle(), WM_GETTEXT, Room, LPARAM(Buffer.data())),
                  LRESULT(Expected));
        EXPECT_EQ(Buffer.c_str(), Part(0, TMemoPos(Expected)));
    } else {
        EXPECT_EQ(SendMessageW(Handle(), WM_GETTEXTLENGTH, 0, 0), LRESULT(Case.Length));
        std::wstring Buffer(Room, L'x');
        EXPECT_EQ(SendMessageW(Handle(), WM_GETTEXT, Room, LPARAM(Buffer.data())),
                  LRESULT(Expected));
        const std::string_view Want = Part(0, TMemoPos(Expected));
        EXPECT_EQ(Buffer.c_str(), std::wstring(Want.begin(), Want.end()));
    }
}

// The cases cover no text, the whole of it, a cut and a buffer that holds just the NUL. The wide
// buffer of the large case alone takes 200 MB, at two bytes a character.
INSTANTIATE_TEST_SUITE_P(Readers, MemoWindowText,
                         testing::Values(TextCase{"Empty", 0, 0, false},
                                         TextCase{"Short", 5000, 0, false},
                                         TextCase{"ShortAnsi", 5000, 0, true},
                                         TextCase{"Truncated", 5000, 100, false},
                                         TextCase{"TruncatedAnsi", 5000, 100, true},
                                         TextCase{"RoomForTheNulOnly", 5000, 1, false},
                                         TextCase{"Large", 100'000'000, 0, false},
                                         TextCase{"LargeAnsi", 1'000'000, 0, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(MemoWindowTest, LineBreaksAndAccentedLettersReadAsTheyAre) {
    SetText("caf\xe9\r\nna\xefve\nend");
    wchar_t Buffer[64];
    // Four letters, CR and LF, five letters, LF and three letters make 4 + 2 + 5 + 1 + 3 = 15. A
    // lone LF must not grow into CR LF, which would make it 16.
    ASSERT_EQ(GetWindowTextW(Handle(), Buffer, 64), 15);
    EXPECT_EQ(std::wstring(Buffer), L"caf\u00e9\r\nna\u00efve\nend");
}

// Copying.

// The clipboard keeps a reference until it is read, so the memo's text must not change.
TEST_F(MemoWindowTest, CopyingAPartSharesTheTextUntilTheClipboardIsRead) {
    TOtherProgram Other;
    SetText(Fill(5000));
    const long Before = FText.Chars().use_count();
    Memo->Host().Select(6, 5);
    OfferClipboardText(Memo->Host().SelText());
    EXPECT_EQ(FText.Chars().use_count(), Before + 1);
    EXPECT_EQ(ReadText(), "ipsum");
    EXPECT_EQ(FText.Chars().use_count(), Before);
}

TEST_F(MemoWindowTest, AHiddenMemoCopiesAllOfItsText) {
    TOtherProgram Other;
    TWin32MemoWindow Hidden(Parent.Handle(), 0);
    const String Text = Fill(1'000'000);
    Hidden.Host().SetText(Text);
    Hidden.Host().SelectAll();
    OfferClipboardText(Hidden.Host().SelText());
    EXPECT_EQ(ReadText(), Text.View());
}

// Scrolling.

TEST_F(MemoWindowTest, TheThumbDraggedHalfWayShowsTheMiddleOfTheText) {
    SetText(Fill(MemoLargeText));
    DragThumb(Handle(), 0.5);
    const SCROLLINFO Bar = VerticalBar();
    EXPECT_GT(Bar.nPos, BarEnd(Bar) / 4);
    EXPECT_LT(Bar.nPos, BarEnd(Bar) * 3 / 4);
    // The bar shows where the view went: its first line's offset.
    EXPECT_EQ(Bar.nPos, Memo->Host().TopOffset());
}

// The largest text the program makes, in memory that is mapped in only where it is read: words
// at its start and end, NULs (shown as spaces, never a place to break at) between.
String SparseText(std::size_t Size) {
    // Committed memory reads as zeros and takes up real pages only once touched, so the middle
    // costs nothing until something reads it.
    auto* Block =
        static_cast<char*>(VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!Block)
        return String();
    // 1,048,576 characters for each end. Size must be at least that, or the second copy would
    // begin before the block.
    const String Words = Fill(1 << 20);
    std::memcpy(Block, Words.Data(), Words.Length());
    std::memcpy(Block + Size - Words.Length(), Words.Data(), Words.Length());
    // The String takes over the block. The deleter runs when the last reference goes, and
    // VirtualFree with MEM_RELEASE wants a size of 0.
    return String::Adopt(String::Storage(Block, [](char* P) { VirtualFree(P, 0, MEM_RELEASE); }),
                         Size);
}

TEST_F(MemoWindowTest, TheLargestTextScrollsOverA32BitBar) {
    SetText(SparseText(LargestAmountHeld));
    ASSERT_EQ(Size(), LargestAmountHeld);
    const SCROLLINFO Top = VerticalBar();
    EXPECT_EQ(Top.nPos, 0);
    EXPECT_GT(BarEnd(Top), LargestAmountHeld - 2000);
    DragThumb(Handle(), 0.5);
    EXPECT_GT(Memo->Host().TopOffset(), Size() / 4);
    EXPECT_LT(Memo->Host().TopOffset(), Size() / 4 * 3);
    EXPECT_EQ(VerticalBar().nPos, Memo->Host().TopOffset());
    Press(VK_END, mCtrl);
    EXPECT_EQ(Memo->Host().VisibleEnd(), Size());
    EXPECT_EQ(Part(Memo->Host().VisibleLineStarts().back(), Size()).back(), '.');
    EXPECT_EQ(VerticalBar().nPos, BarEnd(VerticalBar()));
    Press(VK_HOME, mCtrl);
    EXPECT_EQ(Memo->Host().TopOffset(), 0);
    EXPECT_EQ(VerticalBar().nPos, 0);
}

TEST_F(MemoWindowTest, CtrlWheelIsLeftToTheParent) {
    SetText(Fill(100'000));
    Wheel(-WHEEL_DELTA, MK_CONTROL);
    EXPECT_EQ(Memo->Host().TopOffset(), 0);
    EXPECT_EQ(Parent.Wheels, 1);
    Wheel(-WHEEL_DELTA);
    EXPECT_GT(Memo->Host().TopOffset(), 0);
    EXPECT_EQ(Parent.Wheels, 1);
}

TEST_F(MemoWindowTest, ATextThatFitsLeavesTheBarShownButDisabled) {
    SetText("a short text");
    SCROLLBARINFO Bar{};
    Bar.cbSize = sizeof Bar;
    ASSERT_TRUE(GetScrollBarInfo(Handle(), OBJID_VSCROLL, &Bar));
    // Element 0 is the state of the bar as a whole; the others describe its arrows, thumb and
    // track.
    EXPECT_FALSE(Bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    EXPECT_TRUE(Bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    // A longer text must bring the bar back to life, not only a new window.
    SetText(Fill(100'000));
    ASSERT_TRUE(GetScrollBarInfo(Handle(), OBJID_VSCROLL, &Bar));
    EXPECT_FALSE(Bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
}

// Wrapping.

TEST_F(MemoWindowTest, WithoutWordWrapTheHorizontalBarReachesTheLineEnds) {
    TWin32MemoWindow Wide(Parent.Handle(), WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0,
                          RECT{0, 0, 200, 100});
    Wide.Host().SetWordWrap(false);
    Wide.Host().SetText(std::string(500, 'm') + "|");
    SendMessageW(Wide.Handle(), WM_HSCROLL, SB_RIGHT, 0);
    RECT Client;
    GetClientRect(Wide.Handle(), &Client);
    const RECT Last = DrawnAt(Wide, 500);
    EXPECT_GT(Last.left, 0);
    EXPECT_LE(Last.right, Client.right);
    SendMessageW(Wide.Handle(), WM_HSCROLL, SB_LEFT, 0);
    EXPECT_GE(DrawnAt(Wide, 500).left, Client.right);
    EXPECT_EQ(DrawnAt(Wide, 0).left, TMemoLines::LeftMargin);
}

// The mouse and the focus.

TEST_F(MemoWindowTest, DraggingBelowTheTextScrollsOnWhileTheButtonIsHeld) {
    SetText(Fill(100'000));
    int Clicks = 0;
    Memo->Clicked = [&] { ++Clicks; };
    RECT Window;
    GetWindowRect(Handle(), &Window);
    Send({MoveTo(ScreenAt(0)), ButtonDown, MoveTo({Window.left + 50, Window.bottom + 30})});
    PumpUntil([&] { return Memo->Host().TopOffset() > 0; });
    Send({ButtonUp});
    const TMemoPos Top = Memo->Host().TopOffset();
    EXPECT_GT(Top, 0);
    EXPECT_EQ(Memo->Host().SelStart(), 0);
    EXPECT_GT(Memo->Host().SelLength(), Top);
    EXPECT_EQ(Clicks, 0) << "released outside the text";
    // Let go, it stays.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
    Pump();
    EXPECT_EQ(Memo->Host().TopOffset(), Top);
}

struct EnabledCase {
    const char* Name;
    bool Enabled;
};

class MemoWindowEnabled : public MemoWindowTest, public testing::WithParamInterface<EnabledCase> {};

// A disabled memo (the about text) takes neither focus nor clicks: they reach its parent, as
// clicks on any disabled window do.
TEST_P(MemoWindowEnabled, TakesTheFocusAndClicksOnlyWhenEnabled) {
    const bool Enabled = GetParam().Enabled;
    SetText(Fill(5000));
    SetFocus(Parent.Handle());
    EnableWindow(Handle(), Enabled);
    int Clicks = 0;
    Memo->Clicked = [&] { ++Clicks; };
    Send({MoveTo(ScreenAt(10)), ButtonDown, ButtonUp});
    EXPECT_EQ(Clicks, Enabled ? 1 : 0);
    EXPECT_EQ(Parent.Clicks, Enabled ? 0 : 1);
    SetFocus(Handle());
    EXPECT_EQ(GetFocus() == Handle(), Enabled);
    GUITHREADINFO Thread{};
    Thread.cbSize = sizeof Thread;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &Thread));
    EXPECT_EQ(Thread.hwndCaret == Handle(), Enabled) << "the caret goes with the focus";
    if (Enabled) { // at the character clicked
        EXPECT_EQ(Memo->Host().CaretPos(), 10);
        EXPECT_EQ(Thread.rcCaret.left, DrawnAt(*Memo, 10).left);
        SetFocus(Parent.Handle());
        ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &Thread));
        EXPECT_EQ(Thread.hwndCaret, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(States, MemoWindowEnabled,
                         testing::Values(EnabledCase{"Enabled", true},
                                         EnabledCase{"Disabled", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Painting.

// The memo drawn into memory as a screen-shot tool asks for it: its client area (WM_PRINTCLIENT)
// or the whole window with its edge (PrintWindow).
class TCapture {
public:
    TCapture(HWND Window, bool WholeWindow) {
        RECT Rect;
        if (WholeWindow)
            GetWindowRect(Window, &Rect);
        else
            GetClientRect(Window, &Rect);
        FWidth = Rect.right - Rect.left;
        FHeight = Rect.bottom - Rect.top;
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = FWidth;
        Info.bmiHeader.biHeight = -FHeight; // top row first
        Info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel the rows need no padding, which lets At find a pixel as Y * FWidth +
        // X.
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        FDc = CreateCompatibleDC(nullptr);
        void* Bits = nullptr;
        FBitmap = CreateDIBSection(FDc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        // The pixels belong to the bitmap and are valid until it is deleted.
        FPixels = static_cast<const DWORD*>(Bits);
        FOld = SelectObject(FDc, FBitmap);
        if (WholeWindow)
            PrintWindow(Window, FDc, 0);
        else
            SendMessageW(Window, WM_PRINTCLIENT, WPARAM(FDc), PRF_CLIENT);
        // GDI may hold back drawing calls in a batch. They must be finished before the pixels are
        // read directly from memory.
        GdiFlush();
    }
    ~TCapture() {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(FDc, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDc);
    }
    // A copy would delete the same bitmap and device context a second time.
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    COLORREF At(int X, int Y) const {
        const DWORD P = FPixels[std::size_t(Y) * std::size_t(FWidth) + std::size_t(X)];
        // The bitmap keeps red in the high byte and COLORREF keeps it in the low one. The pixel
        // 0x00FF8000 has red FF, green 80 and blue 0, and comes back as 0x000080FF.
        return RGB((P >> 16) & 0xff, (P >> 8) & 0xff, P & 0xff);
    }
    // How many pixels inside Rect (all of the capture by default) are Colour, or are not.
    int Count(COLORREF Colour, bool Equal = true, RECT Rect = {0, 0, -1, -1}) const {
        // A right edge below 0 marks the default argument; a default cannot name the capture's own
        // size.
        if (Rect.right < 0)
            Rect = {0, 0, FWidth, FHeight};
        int Result = 0;
        // The rectangle is cut to the capture, so one that lies partly or wholly outside is no
        // error: the pixels outside are not counted.
        for (int Y = std::max(0L, Rect.top); Y < std::min(LONG(FHeight), Rect.bottom); ++Y)
            for (int X = std::max(0L, Rect.left); X < std::min(LONG(FWidth), Rect.right); ++X)
                Result += (At(X, Y) == Colour) == Equal;
        return Result;
    }

private:
    int FWidth, FHeight;
    HDC FDc;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
    const DWORD* FPixels = nullptr;
};

struct PaintCase {
    const char* Name;
    bool Enabled;
    bool Shown; // its top-level window shown, else hidden
    bool WholeWindow;
};

class MemoWindowPaint : public MemoWindowTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(MemoWindowPaint, DrawsTheTextOnItsBackgroundInTheStatesColours) {
    const PaintCase& Case = GetParam();
    // The memo keeps its own visible style, but nothing of it is on the screen while its top-level
    // window is hidden. It must still draw itself when asked.
    if (!Case.Shown)
        ShowWindow(Parent.Handle(), SW_HIDE);
    Memo->SetSystemColor(COLOR_BTNFACE);
    SetText("MMMM WWWW");
    EnableWindow(Handle(), Case.Enabled);
    // Drawn here and not later, so colour, text and state must be set before.
    const TCapture Shot(Handle(), Case.WholeWindow);
    const COLORREF Back = GetSysColor(COLOR_BTNFACE);
    const COLORREF Ink = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF Grey = GetSysColor(COLOR_GRAYTEXT);
    // A capture of the client area begins inside the sunken edge. One of the whole window begins
    // outside it, so its points move in by the edge's width.
    const int Edge = Case.WholeWindow ? GetSystemMetrics(SM_CXEDGE) : 0;
    // The background beside the scroll bar, below the text.
    EXPECT_EQ(Shot.At(Edge + 200, Shot.Height() - Edge - 10), Back);
    const RECT Text{Edge, Edge, Edge + 200, Edge + 20};
    // Merely some pixels that differ from the background: enough to show letters, whatever the
    // font smoothing makes of them.
    EXPECT_GT(Shot.Count(Back, false, Text), 50);
    // Smoothed grey letters can have no black pixel; smoothed black ones may well have grey ones.
    if (Case.Enabled) {
        EXPECT_GT(Shot.Count(Ink, true, Text), 0);
    } else {
        EXPECT_GT(Shot.Count(Grey, true, Text), 0);
        EXPECT_EQ(Shot.Count(Ink, true, Text), 0);
    }
    EXPECT_EQ(Shot.Count(GetSysColor(COLOR_HIGHLIGHT)), 0) << "nothing selected";
}

INSTANTIATE_TEST_SUITE_P(States, MemoWindowPaint,
                         testing::Values(PaintCase{"Enabled", true, true, false},
                                         PaintCase{"Disabled", false, true, false},
                                         PaintCase{"Hidden", true, false, false},
                                         PaintCase{"WholeWindow", true, true, true},
                                         PaintCase{"DisabledWholeWindow", false, true, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The scenarios of both widget sets (MemoCases.h)

// The memo driven as the user drives it: keys and the mouse through SendInput, the bar by its
// messages or by the thumb dragged with the mouse, the clipboard read by another program.
class MemoWindowDriver : public MemoWindowTest, public TMemoDriver {
public:
    void SetText(const String& Text) override { MemoWindowTest::SetText(Text); }
    void SetWordWrap(bool Value) override { Memo->Host().SetWordWrap(Value); }
    void Select(TMemoPos Start, TMemoPos Length) override { Memo->Host().Select(Start, Length); }
    TMemoPos SelStart() const override { return Memo->Host().SelStart(); }
    TMemoPos SelLength() const override { return Memo->Host().SelLength(); }
    TMemoPos CaretPos() const override { return Memo->Host().CaretPos(); }
    String SelText() const override { return Memo->Host().SelText(); }
    TMemoPos TopOffset() const override { return Memo->Host().TopOffset(); }
    std::vector<TMemoPos> VisibleLineStarts() const override {
        return Memo->Host().VisibleLineStarts();
    }
    TMemoPos VisibleEnd() const override { return Memo->Host().VisibleEnd(); }
    int VisibleLineCount() const override { return Memo->Host().VisibleLineCount(); }

    void Keys(std::string_view Strokes) override {
        // The codes of letter keys are those of the capitals, so "a" and "c" stand for 'A' and
        // 'C'. Shift comes from the stroke, not from the letter's case.
        static constexpr std::pair<std::string_view, WORD> Names[] = {
            {"Left", VK_LEFT},     {"Right", VK_RIGHT}, {"Up", VK_UP},
            {"Down", VK_DOWN},     {"Home", VK_HOME},   {"End", VK_END},
            {"Insert", VK_INSERT}, {"Prior", VK_PRIOR}, {"Next", VK_NEXT},
            {"Tab", VK_TAB},       {"a", 'A'},          {"c", 'C'}};
        for (const MemoStroke& Stroke : MemoStrokes(Strokes))
            Press(MemoKeyCode(Names, Stroke.Key),
                  (Stroke.Shift ? mShift : mNone) | (Stroke.Ctrl ? mCtrl : mNone));
    }
    void MenuCommand(char Letter) override {
        // Posted before the menu is asked for, since the SendMessageW below does not return until
        // the memo has dealt with its message.
        PostMessageW(Handle(), WM_CHAR, WPARAM(Letter), 0); // read by the menu's own loop
        const POINT At = ToScreen(Handle(), {20, 10});
        SendMessageW(Handle(), WM_CONTEXTMENU, WPARAM(Handle()), MAKELPARAM(At.x, At.y));
    }
    void Drag(TMemoPos From, TMemoPos Over, TMemoPos To) override {
        // Set here only, so Clicks() counts from the first Drag on; a Click or DoubleClick before
        // that leaves it at 0.
        Memo->Clicked = [this] { ++FClicks; };
        // The three points are worked out before the first event is sent. All three characters
        // must be in view already, and a scroll during the drag would make the later points miss.
        Send({MoveTo(ScreenAt(From)), ButtonDown, MoveTo(ScreenAt(Over)), MoveTo(ScreenAt(To)),
              ButtonUp});
    }
    void Click(TMemoPos At, bool Shift) override {
        // Shift stays down around the whole click, and goes in the same batch so that it is let go
        // again.
        if (Shift)
            Send({KeyInput(VK_SHIFT, false), MoveTo(ScreenAt(At)), ButtonDown, ButtonUp,
                  KeyInput(VK_SHIFT, true)});
        else
            Send({MoveTo(ScreenAt(At)), ButtonDown, ButtonUp});
    }
    void DoubleClick(TMemoPos At) override {
        // Two presses at one spot in a single batch, so they fall well within the double-click
        // time.
        Send({MoveTo(ScreenAt(At)), ButtonDown, ButtonUp, ButtonDown, ButtonUp});
    }
    int Clicks() const override { return FClicks; }
    // A Direction above 0 means towards the end of the text.
    void Move(TMemoMove How, int Direction) override {
        switch (How) {
        case TMemoMove::Lines: // the memo has no commands of its own: the bar's
        case TMemoMove::BarLines:
            VScroll(Direction > 0 ? SB_LINEDOWN : SB_LINEUP);
            break;
        case TMemoMove::Pages:
        case TMemoMove::BarPages:
            VScroll(Direction > 0 ? SB_PAGEDOWN : SB_PAGEUP);
            break;
        case TMemoMove::PageKeys:
            Press(Direction > 0 ? VK_NEXT : VK_PRIOR);
            break;
        case TMemoMove::Wheel:
            // The sign turns round: a wheel turned towards the user gives a negative delta and
            // moves the view down.
            Wheel(-WHEEL_DELTA * Direction);
            break;
        case TMemoMove::WheelThirds: // three turns make a notch
            // Each turn is 120 / 3 = 40, less than a notch, so the memo has to add them up before
            // they come to a whole one.
            for (int Third = 0; Third < 3; ++Third)
                Wheel(-WHEEL_DELTA / 3 * Direction);
            break;
        }
    }
    void ToEnd(TMemoToEnd How) override {
        switch (How) {
        case TMemoToEnd::CtrlEnd:
            Press(VK_END, mCtrl);
            break;
        case TMemoToEnd::BarBottom:
            VScroll(SB_BOTTOM);
            break;
        case TMemoToEnd::ThumbDragged:
            ::DragThumb(Handle(), 1.05); // a little past the end of the track
            break;
        }
    }
    // The leading :: names the free function; without it this method would call itself.
    void DragThumb(double Fraction) override { ::DragThumb(Handle(), Fraction); }
    void BarToTop() override { VScroll(SB_TOP); }
    TBar VerticalBar() const override {
        const SCROLLINFO Bar = MemoWindowTest::VerticalBar();
        // Both numbers are on one scale, so a bar at its end has them equal.
        return {Bar.nPos, BarEnd(Bar)};
    }
    // In a dialog's message loop, Tab leaves the memo for the next control.
    bool TabMovesOn() override {
        HWND Next = CreateWindowExW(0, L"BUTTON", L"Next", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5,
                                    300, 80, 24, Parent.Handle(), nullptr, nullptr, nullptr);
        EXPECT_EQ(GetFocus(), Handle());
        // Not sent through Send: its Pump would dispatch the Tab to the memo before
        // IsDialogMessageW could see it.
        std::vector<INPUT> Tab{KeyInput(VK_TAB, false), KeyInput(VK_TAB, true)};
        EXPECT_EQ(SendInput(2, Tab.data(), sizeof(INPUT)), 2u);
        MSG Message;
        // IsDialogMessageW returns true for what it has handled itself, the Tab included.
        // Dispatching such a message again would deliver it twice.
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(Parent.Handle(), &Message)) {
                TranslateMessage(&Message);
                DispatchMessageW(&Message);
            }
        // Asked before the button is destroyed, as a destroyed window cannot keep the focus.
        const bool Moved = GetFocus() == Next;
        DestroyWindow(Next);
        return Moved;
    }

    // The words in brackets stand for a clipboard without text, which keeps that apart from an
    // empty text.
    std::string Clipboard() override { return ReadText().value_or("(no text)"); }
    void SetClipboard(const std::string& Text) override { FOther.Copy(Text); }

    // As GDI measures the memo's font.
    double TextWidth(std::string_view Chars) override {
        HDC Dc = GetDC(Handle());
        HGDIOBJ Old = SelectObject(Dc, Font);
        const std::wstring Wide(Chars.begin(), Chars.end());
        SIZE Extent{};
        GetTextExtentPoint32W(Dc, Wide.data(), int(Wide.size()), &Extent);
        SelectObject(Dc, Old);
        ReleaseDC(Handle(), Dc);
        return Extent.cx;
    }
    double WrapRoom() override {
        RECT Client;
        GetClientRect(Handle(), &Client);
        return Client.right - TMemoLines::LeftMargin;
    }
    int HighlightPixels(TMemoPos Offset) override {
        return TCapture(Handle(), false)
            .Count(GetSysColor(COLOR_HIGHLIGHT), true, DrawnAt(*Memo, Offset));
    }
    int HighlightedTextPixels(TMemoPos Offset) override {
        return TCapture(Handle(), false)
            .Count(GetSysColor(COLOR_HIGHLIGHTTEXT), true, DrawnAt(*Memo, Offset));
    }

private:
    // Kept for the whole test, so that text copied by it or from the memo can be exchanged at any
    // step.
    TOtherProgram FOther;
    int FClicks = 0;
};

// Runs the shared scenarios on this driver, so they see the memo only through the methods above.
LOREM_MEMO_CASES(MemoWindow, MemoWindowDriver);

} // namespace
