/*
 * Puts a system edit field and up-down arrows into one outer window and turns what they report
 * into front-end events. Arrow clicks and the Up and Down keys become Stepped, typed characters
 * are first put to TypingRefused, and a change of the text ends in Changed. Text set before the
 * windows exist waits in FPendingText, which MakeOuterWindow gives to the field.
 */
#include "Win32Spin.h"

#include "Win32Display.h"
#include "Win32String.h"

#include <commctrl.h>

#include <utility>

TWin32SpinEdit::TWin32SpinEdit(TWSSpinEditEvents& Events)
    : TWin32Handle(Events, OwnClass(L"LoremFillerSpinEdit"), WS_CLIPCHILDREN)
    , FSpinEvents(Events) {}

namespace {

// The field and the arrows side by side in a spin edit of Width and Height.
std::pair<RECT, RECT> SpinParts(int Width, int Height) {
    // With a width of 120 and arrows 17 wide, the field spans 0 to 103 and the arrows 103 to 120.
    const int Arrows = GetSystemMetricsForDpi(SM_CXVSCROLL, UINT(Win32Display().Dpi()));
    return {{0, 0, Width - Arrows, Height}, {Width - Arrows, 0, Width, Height}};
}

} // namespace

HWND TWin32SpinEdit::MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) {
    FWindow = TWin32Control::MakeOuterWindow(Parent, Style, ExStyle, Pixels);
    const auto [Field, Arrows] = SpinParts(Pixels.right - Pixels.left, Pixels.bottom - Pixels.top);
    const DWORD Disabled = Style & WS_DISABLED;
    FEdit = MakeInnerWindow(WC_EDITW, ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP | Disabled,
                            WS_EX_CLIENTEDGE, FPendingText.c_str(), Field);
    // From here on Text reads the field itself.
    FPendingText.clear();
    FArrows = MakeInnerWindow(UPDOWN_CLASSW, Disabled, 0, L"", Arrows);
    // The arrows only ask to step (UDN_DELTAPOS), one at a time however long they are held,
    // and are always refused: the front end steps the value itself, without limits.
    SendMessageW(FArrows, UDM_SETRANGE32, WPARAM(-100), 100);
    SendMessageW(FArrows, UDM_SETPOS32, 0, 0);
    UDACCEL Steady{0, 1};
    SendMessageW(FArrows, UDM_SETACCEL, 1, LPARAM(&Steady));
    return FWindow;
}

String TWin32SpinEdit::Text() const {
    return FromWide(FEdit ? WindowText(FEdit) : FPendingText);
}

void TWin32SpinEdit::SetText(const String& Value) {
    if (FEdit) {
        // The field answers with EN_CHANGE, from which HandleMessage raises Changed; raising it
        // here too would tell it twice.
        SetWindowTextW(FEdit, ToWide(Value.View()).c_str());
        return;
    }
    // The field is made with it; the change is told as the field tells it.
    FPendingText = ToWide(Value.View());
    FEvents.Changed();
}

void TWin32SpinEdit::Focus() {
    // FEdit is null until the windows are made, and SetFocus with null would leave no window with
    // the keyboard.
    Realize();
    ::SetFocus(FEdit);
    SendMessageW(FEdit, EM_SETSEL, 0, -1);
}

void TWin32SpinEdit::ApplyBounds(const RECT& Pixels) {
    TWin32Control::ApplyBounds(Pixels);
    const auto [Field, Arrows] = SpinParts(Pixels.right - Pixels.left, Pixels.bottom - Pixels.top);
    for (const auto& [Window, Part] : {std::pair{FEdit, Field}, std::pair{FArrows, Arrows}})
        SetWindowPos(Window, nullptr, Part.left, Part.top, Part.right - Part.left,
                     Part.bottom - Part.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32SpinEdit::ApplyEnabled(bool Value) {
    TWin32Control::ApplyEnabled(Value);
    // Disabling the outer window alone would stop input to the inner ones but leave them drawn as
    // enabled.
    EnableWindow(FEdit, Value);
    EnableWindow(FArrows, Value);
}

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
                    ::SetFocus(FEdit);
                FSpinEvents.Stepped(Notice->iDelta > 0 ? 1 : -1);
                // A nonzero answer keeps the position at 0, so there is room to step either way
                // next time.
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
            // The held half is used up whatever comes next: if Unit is not its second half, High
            // is dropped and Unit is judged alone.
            const wchar_t High = std::exchange(FHighSurrogate, wchar_t(0));
            const bool Pair = High && IS_LOW_SURROGATE(Unit);
            // For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t Typed =
                Pair ? 0x10000 + ((char32_t(High) - 0xD800) << 10) + (Unit - 0xDC00) : Unit;
            // Enter (and Ctrl+Enter) is never text here.
            const bool Enter = Typed == U'\r' || Typed == U'\n';
            // Backspace and Ctrl+C arrive as WM_CHAR too (8 and 3), so TypingRefused is also asked
            // about control characters.
            if (Enter || FSpinEvents.TypingRefused(std::u32string_view(&Typed, 1))) {
                MessageBeep(MB_OK);
                return true;
            }
            // The edit has not seen the first half yet: it gets it now, ahead of the second, which
            // is left to it by returning false.
            if (Pair)
                CallPrevious(Window, WM_CHAR, High, LParam);
            return false;
        }
    }
    return TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
}
