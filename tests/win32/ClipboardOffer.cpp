// A program that puts a fill text of Length characters on the clipboard and ends, as the
// program does at exit, in one of two ways:
//   clipboard_offer own LENGTH      through the clipboard's own window, kept by
//                                   KeepClipboardAfterExit;
//   clipboard_offer window LENGTH   through a window of its own, kept when that window is
//                                   destroyed (WM_RENDERALLFORMATS).
#include "FillText.h"
#include "SourceText.h"
#include "Win32Clipboard.h"

#include <cstdlib>
#include <string_view>

namespace {

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (HandleClipboardMessage(Window, Message, WParam))
        return 0;
    return DefWindowProcW(Window, Message, WParam, LParam);
}

HWND CreateOwnerWindow() {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"ClipboardOfferWindow";
    RegisterClassExW(&Class);
    return CreateWindowExW(0, Class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           Class.hInstance, nullptr);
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
    } else {
        return 2;
    }
    return 0;
}
