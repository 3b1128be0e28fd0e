#include "Win32StdCtrls.h"

#include "Win32WidgetSet.h"

#include <string>

// One line, as a label of the layout's size is: a longer text is cut at the edge rather than
// wrapped out of sight.
TWin32Label::TWin32Label(TWSControlEvents& Events)
    : TWin32Handle(Events, MakeWindow(L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY)) {}

bool TWin32Label::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                LRESULT& Result) {
    switch (Message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (TrackClick(Window, Message, LParam))
            FEvents.Clicked();
        return true;
    default:
        return TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
    }
}

TWin32Button::TWin32Button(TWSControlEvents& Events)
    : TWin32Handle(Events, MakeWindow(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP)) {}

bool TWin32Button::EnterPressed() {
    SendMessageW(FWindow, BM_CLICK, 0, 0);
    return true;
}

bool TWin32Button::AccessKeyPressed() {
    SendMessageW(FWindow, BM_CLICK, 0, 0);
    return true;
}

bool TWin32Button::Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    if (Message == WM_COMMAND && HIWORD(WParam) == BN_CLICKED) {
        FEvents.Clicked();
        return true;
    }
    return TWin32Control::Notified(Message, WParam, LParam, Result);
}

TWin32CheckBox::TWin32CheckBox(TWSControlEvents& Events)
    : TWin32Handle(Events, MakeWindow(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP)) {}

void TWin32CheckBox::SetChecked(bool Value) {
    SendMessageW(FWindow, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (Value == FChecked)
        return;
    FChecked = Value;
    FEvents.Changed();
}

void TWin32CheckBox::SetAlignment(TLeftRight Value) {
    const auto Style = DWORD(GetWindowLongPtrW(FWindow, GWL_STYLE));
    SetWindowLongPtrW(
        FWindow, GWL_STYLE,
        LONG_PTR(Value == taLeftJustify ? Style | BS_LEFTTEXT : Style & ~DWORD(BS_LEFTTEXT)));
    InvalidateRect(FWindow, nullptr, TRUE);
}

bool TWin32CheckBox::AccessKeyPressed() {
    SendMessageW(FWindow, BM_CLICK, 0, 0);
    return true;
}

bool TWin32CheckBox::Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    if (Message == WM_COMMAND && HIWORD(WParam) == BN_CLICKED) {
        SetChecked(SendMessageW(FWindow, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return true;
    }
    return TWin32Control::Notified(Message, WParam, LParam, Result);
}

// For now an edit control of the system's holds the memo's text.
TWin32Memo::TWin32Memo(TWSMemoEvents& Events)
    : TWin32Handle(Events, MakeWindow(L"EDIT", ES_MULTILINE | ES_READONLY | WS_TABSTOP))
    , FMemoEvents(Events) {}

void TWin32Memo::SetText(const String& Value) {
    FText = Value;
    SetWindowTextA(FWindow, Value.ToStdString().c_str());
}

void TWin32Memo::SelectAll() {
    SendMessageW(FWindow, EM_SETSEL, 0, -1);
}

TWSMemo::TSelection TWin32Memo::Selection() const {
    DWORD Start = 0, End = 0;
    SendMessageW(FWindow, EM_GETSEL, WPARAM(&Start), LPARAM(&End));
    return {Start, End - Start};
}

void TWin32Memo::SetReadOnly(bool) {}
void TWin32Memo::SetWordWrap(bool) {}
void TWin32Memo::SetScrollBars(TScrollStyle) {}
void TWin32Memo::SetBorderStyle(TBorderStyle) {}

bool TWin32Memo::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                               LRESULT& Result) {
    return TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
}
