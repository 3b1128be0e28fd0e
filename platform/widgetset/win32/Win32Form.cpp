#include "Win32Form.h"

#include "Win32Display.h"
#include "Win32Resources.h"

namespace {

constexpr DWORD FrameStyles = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                              WS_MAXIMIZEBOX | WS_BORDER | WS_DLGFRAME;

DWORD StyleFor(TBorderStyle Border) {
    switch (Border) {
    case bsNone:
        return WS_POPUP;
    case bsDialog:
        return WS_CAPTION | WS_SYSMENU;
    default:
        return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
}

HICON ProgramIcon(int Size) {
    // The executable's own icon where it has one (the program's resources), else the system's.
    auto* Icon = static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_LOREM), IMAGE_ICON, Size, Size, LR_SHARED));
    return Icon ? Icon : LoadIconW(nullptr, IDI_APPLICATION);
}

HWND MakeFormWindow() {
    HWND Window = MadeWindow(CreateWindowExW(
        0, OwnClass(L"LoremFillerForm"), L"", StyleFor(bsSingle) | WS_CLIPCHILDREN, CW_USEDEFAULT,
        CW_USEDEFAULT, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    SendMessageW(Window, WM_SETICON, ICON_BIG, LPARAM(ProgramIcon(GetSystemMetrics(SM_CXICON))));
    SendMessageW(Window, WM_SETICON, ICON_SMALL,
                 LPARAM(ProgramIcon(GetSystemMetrics(SM_CXSMICON))));
    return Window;
}

} // namespace

TWin32Form::TWin32Form(TWSControlEvents& Events)
    : TWin32Handle(Events, MakeFormWindow()) {}

void TWin32Form::SetBounds(const TRect& Bounds) {
    FClientWidth = Bounds.Width;
    FClientHeight = Bounds.Height;
    if (FPlaced)
        ApplySize();
}

void TWin32Form::ApplySize(bool Centred) {
    const TWin32Display& Set = Win32Display();
    const int Width = Set.Scale(FClientWidth), Height = Set.Scale(FClientHeight);
    RECT Frame{0, 0, Width, Height};
    AdjustWindowRectExForDpi(&Frame, DWORD(GetWindowLongPtrW(FWindow, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongPtrW(FWindow, GWL_EXSTYLE)), UINT(Set.Dpi()));
    SIZE Size{Frame.right - Frame.left, Frame.bottom - Frame.top};
    // The first placing also takes the frame, the stacking and, where asked, the place in the
    // middle of the screen, all in one move: Wine moves an X window for each.
    HWND After = FPlaced ? nullptr : FStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST;
    UINT Flags = SWP_NOACTIVATE | (FPlaced ? SWP_NOZORDER : SWP_FRAMECHANGED);
    FPlaced = true;
    // The frame the system draws may differ from the one it reckons with (Wine draws it at
    // the system's pixels per inch), so the client area is measured and the size corrected.
    for (int Try = 0; Try < 2; ++Try) {
        POINT At{0, 0};
        if (Centred) {
            // The whole window, frame included, in the middle of its screen.
            MONITORINFO Monitor{};
            Monitor.cbSize = sizeof Monitor;
            GetMonitorInfoW(MonitorFromWindow(FWindow, MONITOR_DEFAULTTOPRIMARY), &Monitor);
            const RECT& Screen = Monitor.rcMonitor;
            At = {Screen.left + (Screen.right - Screen.left - Size.cx) / 2,
                  Screen.top + (Screen.bottom - Screen.top - Size.cy) / 2};
        }
        SetWindowPos(FWindow, After, At.x, At.y, Size.cx, Size.cy,
                     Flags | (Centred ? 0 : SWP_NOMOVE));
        After = nullptr;
        Flags = SWP_NOACTIVATE | SWP_NOZORDER;
        RECT Client;
        GetClientRect(FWindow, &Client);
        if (Client.right == Width && Client.bottom == Height)
            break;
        Size.cx += Width - Client.right;
        Size.cy += Height - Client.bottom;
    }
}

void TWin32Form::SetBorderStyle(TBorderStyle Value) {
    const auto Style = DWORD(GetWindowLongPtrW(FWindow, GWL_STYLE));
    SetWindowLongPtrW(FWindow, GWL_STYLE, LONG_PTR((Style & ~FrameStyles) | StyleFor(Value)));
    // A dialog frame: no icon in the caption, and a system menu with Move and Close only.
    const auto ExStyle = DWORD(GetWindowLongPtrW(FWindow, GWL_EXSTYLE));
    SetWindowLongPtrW(FWindow, GWL_EXSTYLE,
                      LONG_PTR(Value == bsDialog ? ExStyle | WS_EX_DLGMODALFRAME
                                                 : ExStyle & ~DWORD(WS_EX_DLGMODALFRAME)));
    GetSystemMenu(FWindow, TRUE);
    if (Value == bsDialog) {
        HMENU Menu = GetSystemMenu(FWindow, FALSE);
        for (UINT Command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
            DeleteMenu(Menu, Command, MF_BYCOMMAND);
    }
    if (!FPlaced)
        return; // the frame is taken when the window is first placed
    SetWindowPos(FWindow, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ApplySize();
}

void TWin32Form::SetStayOnTop(bool Value) {
    FStayOnTop = Value;
    if (FPlaced)
        SetWindowPos(FWindow, Value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWin32Form::Show(bool Centred) {
    // The controls on it are made now, in their places and as visible as they are to be: none
    // is moved or shown one by one after it is made. Until it is first shown, the window takes its
    // size, frame and stacking in one go here.
    RealizeChildren();
    if (!FPlaced)
        ApplySize(Centred);
    else if (Centred)
        ApplySize(true);
    ShowWindow(FWindow, SW_SHOWNORMAL);
    SetForegroundWindow(FWindow);
}

void TWin32Form::Close() {
    SendMessageW(FWindow, WM_CLOSE, 0, 0);
}

bool TWin32Form::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                               LRESULT& Result) {
    switch (Message) {
    case WM_CLOSE:
        ShowWindow(FWindow, SW_HIDE);
        FEvents.Closed();
        return true;
    case WM_ACTIVATE:
        // As a dialog does: the control that had the focus gets it back.
        if (LOWORD(WParam) == WA_INACTIVE) {
            HWND Focus = GetFocus();
            FSavedFocus = Focus && IsChild(FWindow, Focus) ? Focus : nullptr;
        } else {
            const bool Back = FSavedFocus && IsWindow(FSavedFocus) &&
                              IsChild(FWindow, FSavedFocus) && IsWindowVisible(FSavedFocus) &&
                              IsWindowEnabled(FSavedFocus);
            ::SetFocus(Back ? FSavedFocus : FWindow);
        }
        return true;
    case WM_ERASEBKGND:
        Result = EraseFace(reinterpret_cast<HDC>(WParam));
        return true;
    case WM_DPICHANGED:
        DpiChanged(HIWORD(WParam), *reinterpret_cast<const RECT*>(LParam));
        return true;
    default:
        return TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
    }
}

bool TWin32Form::PreTranslate(const MSG& Message) {
    switch (Message.message) {
    case WM_KEYDOWN:
        if (Message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0)
            return FEvents.DialogKey(GetKeyState(VK_SHIFT) < 0 ? dkShiftTab : dkTab);
        if (Message.wParam == VK_RETURN)
            return FEvents.DialogKey(dkEnter);
        return false;
    case WM_SYSCHAR:
        return FEvents.AccessKey(char32_t(Message.wParam));
    default:
        return false;
    }
}

void TWin32Form::DpiChanged(int Dpi, const RECT& Suggested) {
    Win32Display().SetDpi(Dpi);
    RescaleChildren();
    ApplySize();
    SetWindowPos(FWindow, nullptr, Suggested.left, Suggested.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
