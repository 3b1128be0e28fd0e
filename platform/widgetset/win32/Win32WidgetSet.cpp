#include "Win32WidgetSet.h"
#include "Win32Windows.h"

#include "Win32Buttons.h"
#include "Win32Clipboard.h"
#include "Win32Display.h"
#include "Win32ExtCtrls.h"
#include "Win32Form.h"
#include "Win32Spin.h"
#include "Win32StdCtrls.h"

#include <commctrl.h>

#include <new>

TWidgetSet& WidgetSet() {
    static TWin32WidgetSet Set;
    return Set;
}

HWND Win32Window(const TWSControl* Handle) {
    // The cast gives nullptr for a null handle as well as for one of another kind.
    const auto* Control = dynamic_cast<const TWin32Control*>(Handle);
    return Control ? Control->Window() : nullptr;
}

namespace {

// The message loop's step: the form's dialog keys first, then the window's own handling.
void ProcessMessage(MSG& Message) {
    // The message may be for any control in the form, so the form is looked up from the root
    // window. Without a TWin32Form there, the message is simply dispatched.
    auto* Form =
        dynamic_cast<TWin32Form*>(TWin32Control::FromWindow(GetAncestor(Message.hwnd, GA_ROOT)));
    bool Taken = false;
    try {
        Taken = Form && Form->PreTranslate(Message);
    } catch (...) {
        ReportError();
        // A message whose handling threw counts as taken, so it is not handled a second time by
        // the window.
        Taken = true;
    }
    if (!Taken) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
}

} // namespace

void Win32ProcessMessages() {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
        if (Message.message == WM_QUIT) {
            // PeekMessageW has removed the WM_QUIT; posting it again lets the outer loop in Run
            // see it and end.
            PostQuitMessage(int(Message.wParam));
            return;
        }
        ProcessMessage(Message);
    }
}

TWin32WidgetSet::TWin32WidgetSet() = default;
TWin32WidgetSet::~TWin32WidgetSet() = default;

std::unique_ptr<TWSForm> TWin32WidgetSet::CreateForm(TWSControlEvents& Events) {
    return std::make_unique<TWin32Form>(Events);
}

std::unique_ptr<TWSPanel> TWin32WidgetSet::CreatePanel(TWSControlEvents& Events) {
    return std::make_unique<TWin32Panel>(Events);
}

std::unique_ptr<TWSControl> TWin32WidgetSet::CreateLabel(TWSControlEvents& Events) {
    return std::make_unique<TWin32Label>(Events);
}

std::unique_ptr<TWSControl> TWin32WidgetSet::CreateButton(TWSControlEvents& Events) {
    return std::make_unique<TWin32Button>(Events);
}

std::unique_ptr<TWSSpeedButton> TWin32WidgetSet::CreateSpeedButton(TWSControlEvents& Events) {
    return std::make_unique<TWin32SpeedButton>(Events);
}

std::unique_ptr<TWSCheckBox> TWin32WidgetSet::CreateCheckBox(TWSControlEvents& Events) {
    return std::make_unique<TWin32CheckBox>(Events);
}

std::unique_ptr<TWSRadioGroup> TWin32WidgetSet::CreateRadioGroup(TWSControlEvents& Events) {
    return std::make_unique<TWin32RadioGroup>(Events);
}

// The spin edit and the memo keep Events as a reference, so the object must outlive them.
std::unique_ptr<TWSSpinEdit> TWin32WidgetSet::CreateSpinEdit(TWSSpinEditEvents& Events) {
    return std::make_unique<TWin32SpinEdit>(Events);
}

std::unique_ptr<TWSMemo> TWin32WidgetSet::CreateMemo(TWSMemoEvents& Events) {
    return std::make_unique<TWin32Memo>(Events);
}

void TWin32WidgetSet::Initialize(int&, char**, TWSApplicationEvents& Events) {
    // The program takes no command-line options; the display is always there.
    TWin32Display& Display = Win32Display();
    Display.SetEvents(&Events);
    const INITCOMMONCONTROLSEX Classes{sizeof Classes, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&Classes);
    // The manifest makes the program aware of each monitor's pixels per inch; the windows
    // start at the system's.
    Display.SetDpi(int(GetDpiForSystem()));
    // Where memory for a new text runs out, the program's own previous text, still offered on
    // the clipboard, goes first, and the memory is asked for once more.
    std::set_new_handler([] {
        if (!LetGoOfLargeClipboardText())
            throw std::bad_alloc();
    });
}

void TWin32WidgetSet::Finalize() {
    std::set_new_handler(nullptr);
    Win32Display().Release();
}

void TWin32WidgetSet::SetTitle(const String&) {
    // Windows shows no application title of its own: the form's caption is the title.
}

void TWin32WidgetSet::Run() {
    MSG Message;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
    while (GetMessageW(&Message, nullptr, 0, 0) > 0)
        ProcessMessage(Message);
    KeepClipboardAfterExit();
}

void TWin32WidgetSet::Quit() {
    PostQuitMessage(0);
}

void TWin32WidgetSet::ShowErrorBox(const String& Caption, const String& Text, TWSControl* Owner) {
    // The program's 8-bit text is the system's code page: the ANSI call takes it as it is.
    MessageBoxA(Win32Window(Owner), Text.ToStdString().c_str(), Caption.ToStdString().c_str(),
                MB_ICONERROR | MB_OK);
}

void TWin32WidgetSet::SetCursor(TCursor Cursor) {
    const bool Busy = Cursor == crHourGlass;
    if (Busy == Win32Display().Busy())
        return;
    Win32Display().SetBusy(Busy);
    if (Busy) {
        // Shown at once: the handler that asked keeps the message loop busy.
        FCursorBefore = ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return;
    }
    ::SetCursor(FCursorBefore);
    // The window under the pointer puts its own cursor back.
    POINT At;
    GetCursorPos(&At);
    HWND Under = WindowFromPoint(At);
    if (Under && GetWindowThreadProcessId(Under, nullptr) == GetCurrentThreadId()) {
        const LRESULT Hit = SendMessageW(Under, WM_NCHITTEST, 0, MAKELPARAM(At.x, At.y));
        SendMessageW(Under, WM_SETCURSOR, WPARAM(Under), MAKELPARAM(Hit, WM_MOUSEMOVE));
    }
}

void TWin32WidgetSet::SetClipboardText(const String& Text) {
    OfferClipboardText(Text);
}

int TWin32WidgetSet::TextHeight(const TFont& Value) {
    HDC Dc = GetDC(nullptr);
    TWin32Display& Display = Win32Display();
    HGDIOBJ Old =
        SelectObject(Dc, Value.Name.IsEmpty() ? Display.DefaultFont() : Display.Font(Value));
    TEXTMETRICW Metrics{};
    GetTextMetricsW(Dc, &Metrics);
    SelectObject(Dc, Old);
    ReleaseDC(nullptr, Dc);
    return Metrics.tmHeight;
}

std::u32string TWin32WidgetSet::DecimalSeparator() {
    // Zeroed, so that a failed call gives an empty string.
    wchar_t Separator[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, Separator, 8);
    return std::u32string(Separator, Separator + wcslen(Separator));
}
