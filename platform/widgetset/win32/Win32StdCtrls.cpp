#include "Win32StdCtrls.h"

#include "Win32WidgetSet.h"

#include <string>

// One line, as a label of the layout's size is: a longer text is cut at the edge rather than
// wrapped out of sight.
TWin32Label::TWin32Label(TWSControlEvents& Events)
    : TWin32Handle(Events, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY) {}

bool TWin32Label::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                LRESULT& Result) {
    return TakeClicks(Window, Message, LParam) ||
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
    : TWin32Handle(Events, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP) {}

HWND TWin32CheckBox::MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) {
    HWND Window = TWin32Control::MakeOuterWindow(Parent, Style, ExStyle, Pixels);
    if (FChecked)
        SendMessageW(Window, BM_SETCHECK, BST_CHECKED, 0);
    return Window;
}

void TWin32CheckBox::SetChecked(bool Value) {
    // Until the window is made, it is made so.
    if (Made())
        SendMessageW(FWindow, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (Value == FChecked)
        return;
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
    FMemo->SetSystemColor(Value == clBtnFace ? COLOR_BTNFACE : COLOR_WINDOW);
}

void TWin32Memo::SetBorderStyle(TBorderStyle Value) {
    if (!Made()) {
        StyleToMake(WS_EX_CLIENTEDGE, Value != bsNone, true);
        return;
    }
    SetStyle(FWindow, true, WS_EX_CLIENTEDGE, Value != bsNone);
}
