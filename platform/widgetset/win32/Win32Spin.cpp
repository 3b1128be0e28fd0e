#include "Win32Spin.h"

#include "Win32String.h"
#include "Win32WidgetSet.h"

#include <commctrl.h>

#include <utility>

TWin32SpinEdit::TWin32SpinEdit(TWSSpinEditEvents& Events)
    : TWin32Handle(Events, MakeWindow(OwnClass(L"LoremFillerSpinEdit"), WS_CLIPCHILDREN))
    , FSpinEvents(Events)
    , FEdit(MakeInnerWindow(WC_EDITW, ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE))
    , FArrows(MakeInnerWindow(UPDOWN_CLASSW, 0)) {
    // The arrows only ask to step (UDN_DELTAPOS), one at a time however long they are held,
    // and are always refused: the front end steps the value itself, without limits.
    SendMessageW(FArrows, UDM_SETRANGE32, WPARAM(-100), 100);
    SendMessageW(FArrows, UDM_SETPOS32, 0, 0);
    UDACCEL Steady{0, 1};
    SendMessageW(FArrows, UDM_SETACCEL, 1, LPARAM(&Steady));
}

String TWin32SpinEdit::Text() const {
    return FromWide(WindowText(FEdit));
}

void TWin32SpinEdit::SetText(const String& Value) {
    SetWindowTextW(FEdit, ToWide(Value.View()).c_str());
}

void TWin32SpinEdit::FocusByTab() {
    SetFocus(FEdit);
    SendMessageW(FEdit, EM_SETSEL, 0, -1);
}

void TWin32SpinEdit::ApplyBounds(const RECT& Pixels) {
    TWin32Control::ApplyBounds(Pixels);
    const int Width = Pixels.right - Pixels.left, Height = Pixels.bottom - Pixels.top;
    const int Arrows = GetSystemMetricsForDpi(SM_CXVSCROLL, UINT(Win32WidgetSet().Dpi()));
    SetWindowPos(FEdit, nullptr, 0, 0, Width - Arrows, Height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(FArrows, nullptr, Width - Arrows, 0, Arrows, Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32SpinEdit::ApplyEnabled(bool Value) {
    TWin32Control::ApplyEnabled(Value);
    EnableWindow(FEdit, Value);
    EnableWindow(FArrows, Value);
}

namespace {

bool IsControlCharacter(char32_t C) {
    return C < 0x20 || (C >= 0x7f && C < 0xa0);
}

} // namespace

bool TWin32SpinEdit::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                   LRESULT& Result) {
    if (Window == FWindow) {
        if (Message == WM_COMMAND && reinterpret_cast<HWND>(LParam) == FEdit) {
            if (HIWORD(WParam) == EN_CHANGE)
                FEvents.Changed();
            return true;
        }
        if (Message == WM_NOTIFY) {
            const auto* Notice = reinterpret_cast<const NMUPDOWN*>(LParam);
            if (Notice->hdr.hwndFrom == FArrows && Notice->hdr.code == UDN_DELTAPOS) {
                if (GetFocus() != FEdit)
                    SetFocus(FEdit);
                FSpinEvents.Stepped(Notice->iDelta > 0 ? 1 : -1);
                Result = 1;
                return true;
            }
        }
        if (Message == WM_ERASEBKGND) {
            Result = EraseFace(reinterpret_cast<HDC>(WParam));
            return true;
        }
    } else if (Window == FEdit) {
        if (Message == WM_KEYDOWN && (WParam == VK_UP || WParam == VK_DOWN)) {
            FSpinEvents.Stepped(WParam == VK_UP ? 1 : -1);
            return true;
        }
        if (Message == WM_CHAR) {
            const auto Unit = wchar_t(WParam);
            // A character beyond the 16-bit range comes in two halves: the first waits for
            // the second.
            if (IS_HIGH_SURROGATE(Unit)) {
                FHighSurrogate = Unit;
                return true;
            }
            const wchar_t High = std::exchange(FHighSurrogate, wchar_t(0));
            const bool Pair = High && IS_LOW_SURROGATE(Unit);
            const char32_t Typed =
                Pair ? 0x10000 + ((char32_t(High) - 0xD800) << 10) + (Unit - 0xDC00) : Unit;
            // Enter (and Ctrl+Enter) is never text here.
            const bool Enter = Typed == U'\r' || Typed == U'\n';
            if (Enter || (!IsControlCharacter(Typed) &&
                          FSpinEvents.TypingRefused(std::u32string_view(&Typed, 1)))) {
                MessageBeep(MB_OK);
                return true;
            }
            if (Pair)
                CallPrevious(Window, WM_CHAR, High, LParam);
            return false;
        }
    }
    return TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
}
