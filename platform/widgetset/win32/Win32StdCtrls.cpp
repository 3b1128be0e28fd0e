/*
 * Presents system statics and buttons, and a memo window of our own, as front-end controls. For
 * labels and check boxes a new place, font or caption ends in Fit, which measures the caption and
 * enlarges the window where it needs more room. Button clicks come in through Notified and go out
 * as events. Check state, alignment, scroll bars and border can be set before the window exists
 * and are used when it is made, while setting a memo's text makes its window at once.
 */
#include "Win32StdCtrls.h"

#include "Win32Display.h"
#include "Win32String.h"

#include <algorithm>
#include <string>

template <class TInterface> SIZE TWin32CaptionSized<TInterface>::CaptionExtent(HFONT Font) const {
    const std::wstring Text = ToWide(this->FCaption.View());
    HDC Dc = GetDC(this->FWindow);
    HGDIOBJ Old = SelectObject(Dc, Font);
    RECT Extent{0, 0, 0, 0};
    DrawTextW(Dc, Text.c_str(), int(Text.size()), &Extent, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(Dc, Old);
    ReleaseDC(this->FWindow, Dc);
    return {Extent.right, Extent.bottom};
}

// The place is a minimum: 100 pixels wide with a caption needing 130 gives 130, with one needing
// 60 gives 100. FPlace itself is not widened, so a shorter caption later lets the window shrink
// back.
template <class TInterface> void TWin32CaptionSized<TInterface>::Fit() {
    const SIZE Room = Needed(CaptionExtent(HFONT(SendMessageW(this->FWindow, WM_GETFONT, 0, 0))));
    SetWindowPos(this->FWindow, nullptr, FPlace.left, FPlace.top,
                 std::max(FPlace.right - FPlace.left, Room.cx),
                 std::max(FPlace.bottom - FPlace.top, Room.cy), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fit and CaptionExtent are defined in this file, so each interface used with the template needs
// its line here to link.
template class TWin32CaptionSized<TWSControl>;
template class TWin32CaptionSized<TWSCheckBox>;

// One line, as a label of the layout's size is: a longer text is cut at the edge rather than
// wrapped out of sight.
TWin32Label::TWin32Label(TWSControlEvents& Events)
    : TWin32CaptionSized(Events, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY) {}

// Without SS_NOTIFY the static would let the mouse through to its parent, and FClick would see no
// clicks.
bool TWin32Label::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                LRESULT& Result) {
    return FClick.Take(Window, Message, LParam, FEvents) ||
           TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
}

TWin32Button::TWin32Button(TWSControlEvents& Events)
    : TWin32Handle(Events, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP) {}

bool TWin32Button::Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    if (Message == WM_COMMAND && HIWORD(WParam) == BN_CLICKED) {
        FEvents.Clicked();
        return true;
    }
    return TWin32Control::Notified(Message, WParam, LParam, Result);
}

TWin32CheckBox::TWin32CheckBox(TWSControlEvents& Events)
    : TWin32CaptionSized(Events, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP) {}

HWND TWin32CheckBox::MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) {
    // Turned back to 96 pixels per inch: 150 pixels at 144 give 100. Needed reads it, so it is set
    // before the window is made.
    FLayoutWidth = MulDiv(Pixels.right - Pixels.left, 96, Win32Display().Dpi());
    HWND Window = TWin32CaptionSized::MakeOuterWindow(Parent, Style, ExStyle, Pixels);
    if (FChecked)
        SendMessageW(Window, BM_SETCHECK, BST_CHECKED, 0);
    return Window;
}

// At 144 pixels per inch, with a layout width of 100 and, at 96, a caption of 70 and a box of 16,
// the spacing is 14 and becomes 21. A caption of 108 and a box of 24 then need 108 + 21 + 24 =
// 153. A negative spacing counts as none.
SIZE TWin32CheckBox::Needed(SIZE Extent) const {
    // The spacing at 96 pixels per inch: the layout's width less the caption's extent in the
    // same font at 96 and the box there.
    const int Dpi = Win32Display().Dpi();
    LOGFONTW Font{};
    GetObjectW(HGDIOBJ(SendMessageW(FWindow, WM_GETFONT, 0, 0)), sizeof Font, &Font);
    Font.lfHeight = MulDiv(Font.lfHeight, 96, Dpi);
    HFONT AtLayout = CreateFontIndirectW(&Font);
    const int Spacing =
        FLayoutWidth - CaptionExtent(AtLayout).cx - GetSystemMetricsForDpi(SM_CXMENUCHECK, 96);
    // CaptionExtent has already selected the font out of its DC, which must come before deleting
    // it.
    DeleteObject(AtLayout);
    return {Extent.cx + MulDiv(std::max(Spacing, 0), Dpi, 96) +
                GetSystemMetricsForDpi(SM_CXMENUCHECK, UINT(Dpi)),
            Extent.cy};
}

void TWin32CheckBox::SetChecked(bool Value) {
    // Until the window is made, it is made so.
    if (Made())
        SendMessageW(FWindow, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (Value == FChecked)
        return;
    // Stored before the event, so a handler that asks Checked sees the new state, and one that
    // sets the same value again raises no second event.
    FChecked = Value;
    FEvents.Changed();
}

void TWin32CheckBox::SetAlignment(TLeftRight Value) {
    if (!Made()) {
        StyleToMake(BS_LEFTTEXT, Value == taLeftJustify);
        return;
    }
    const auto Style = DWORD(GetWindowLongPtrW(FWindow, GWL_STYLE));
    SetWindowLongPtrW(
        FWindow, GWL_STYLE,
        LONG_PTR(Value == taLeftJustify ? Style | BS_LEFTTEXT : Style & ~DWORD(BS_LEFTTEXT)));
    InvalidateRect(FWindow, nullptr, TRUE);
}

bool TWin32CheckBox::Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    if (Message == WM_COMMAND && HIWORD(WParam) == BN_CLICKED) {
        // BS_AUTOCHECKBOX has switched the box before it tells the click, so this reads the new
        // state; SetChecked then stores it and raises Changed.
        SetChecked(SendMessageW(FWindow, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return true;
    }
    return TWin32Control::Notified(Message, WParam, LParam, Result);
}

TWin32Memo::TWin32Memo(TWSMemoEvents& Events)
    : TWin32Handle(Events, nullptr, WS_TABSTOP)
    , FMemoEvents(Events) {}

HWND TWin32Memo::MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) {
    FMemo.emplace(Parent, Style, ExStyle, Pixels);
    FMemo->Clicked = [this] { FMemoEvents.Clicked(); };
    FMemo->CopyRequested = [this] { FMemoEvents.CopyRequested(); };
    return FMemo->Handle();
}

// A memo not made yet has been given no text.
const String& TWin32Memo::Text() const {
    // The caller gets a reference, so the empty text has to outlive the call.
    static const String None;
    return FMemo ? FMemo->Host().Text() : None;
}

String TWin32Memo::SelText() const {
    return FMemo ? FMemo->Host().SelText() : String();
}

namespace {

// Switches Style on or off in the window's style (Extended: its extended style), and has
// the frame drawn anew; a style that is already so is left alone.
void SetStyle(HWND Window, bool Extended, DWORD Style, bool On) {
    const int Which = Extended ? GWL_EXSTYLE : GWL_STYLE;
    const auto Now = DWORD(GetWindowLongPtrW(Window, Which));
    const DWORD Wanted = On ? Now | Style : Now & ~Style;
    if (Wanted == Now)
        return;
    SetWindowLongPtrW(Window, Which, LONG_PTR(Wanted));
    // The system keeps the old frame until SWP_FRAMECHANGED has it worked out again; the zero
    // place and size are ignored.
    SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace

void TWin32Memo::SetScrollBars(TScrollStyle Value) {
    const bool Vertical = Value == ssVertical || Value == ssBoth;
    const bool Horizontal = Value == ssHorizontal || Value == ssBoth;
    if (!Made()) {
        // The window is made with them.
        StyleToMake(WS_VSCROLL, Vertical);
        StyleToMake(WS_HSCROLL, Horizontal);
        return;
    }
    SetStyle(FWindow, false, WS_VSCROLL, Vertical);
    SetStyle(FWindow, false, WS_HSCROLL, Horizontal);
    // The bars show the text's place again.
    Memo().SetWordWrap(Memo().WordWrap());
}

void TWin32Memo::ApplyColor(TColor Value) {
    Realize();
    // Only the button face is told apart; every other colour gives the window background.
    FMemo->SetSystemColor(Value == clBtnFace ? COLOR_BTNFACE : COLOR_WINDOW);
}

void TWin32Memo::SetBorderStyle(TBorderStyle Value) {
    if (!Made()) {
        StyleToMake(WS_EX_CLIENTEDGE, Value != bsNone, true);
        return;
    }
    SetStyle(FWindow, true, WS_EX_CLIENTEDGE, Value != bsNone);
}
