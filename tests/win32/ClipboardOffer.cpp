// A program that puts a fill text of Length characters on the clipboard, as the program does,
// and keeps it there after it ends, in one of three ways:
//   clipboard_offer own LENGTH      through the clipboard's own window, kept by
//                                   KeepClipboardAfterExit; it ends at once;
//   clipboard_offer window LENGTH   through a window of its own, kept when that window is
//                                   destroyed (WM_RENDERALLFORMATS); it ends at once;
//   clipboard_offer show LENGTH     through its top-level window "Clipboard Offer" (a dialog
//                                   frame around a client area of ShownClientSize, centred on
//                                   the screen), shown until it is closed, when the program
//                                   ends. The text is on the clipboard before the window shows;
//                                   a click in the client area prints "click X Y" with its
//                                   client coordinates.
#include "FillText.h"
#include "SourceText.h"
#include "Win32Clipboard.h"

#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr SIZE ShownClientSize{408, 378};

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (HandleClipboardMessage(Window, Message, WParam))
        return 0;
    if (Message == WM_LBUTTONDOWN) {
        std::printf("click %d %d\n", GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam));
        std::fflush(stdout);
    } else if (Message == WM_DESTROY) {
        PostQuitMessage(0);
    }
    return DefWindowProcW(Window, Message, WParam, LParam);
}

const wchar_t* WindowClass() {
    static const ATOM Class = [] {
        WNDCLASSEXW Class{};
        Class.cbSize = sizeof Class;
        Class.lpfnWndProc = WindowProc;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Class.lpszClassName = L"ClipboardOfferWindow";
        return RegisterClassExW(&Class);
    }();
    return MAKEINTATOM(Class);
}

HWND CreateOwnerWindow() {
    return CreateWindowExW(0, WindowClass(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The frame of a dialog, as the program's window has, sized for its client area.
HWND CreateShownWindow() {
    const DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD ExStyle = WS_EX_DLGMODALFRAME;
    RECT Frame{0, 0, ShownClientSize.cx, ShownClientSize.cy};
    AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
    const int Width = Frame.right - Frame.left;
    const int Height = Frame.bottom - Frame.top;
    RECT WorkArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &WorkArea, 0);
    return CreateWindowExW(ExStyle, WindowClass(), L"Clipboard Offer", Style,
                           WorkArea.left + (WorkArea.right - WorkArea.left - Width) / 2,
                           WorkArea.top + (WorkArea.bottom - WorkArea.top - Height) / 2, Width,
                           Height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string_view Mode = argv[1];
    const String Text = GenerateFillText(SourceText, std::atoi(argv[2]));
    if (Mode == "own") {
        OfferClipboardText(Text);
        KeepClipboardAfterExit();
    } else if (Mode == "window") {
        HWND Window = CreateOwnerWindow();
        OfferClipboardText(Text, Window);
        DestroyWindow(Window);
    } else if (Mode == "show") {
        HWND Window = CreateShownWindow();
        if (!Window)
            return 1;
        OfferClipboardText(Text, Window);
        ShowWindow(Window, SW_SHOWNORMAL);
        MSG Message;
        while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
            TranslateMessage(&Message);
            DispatchMessageW(&Message);
        }
    } else {
        return 2;
    }
    return 0;
}
