#include "Win32Subclass.h"

#include "Win32Display.h"

#include <unordered_map>

namespace {

// Each subclassed window of the controls: its target, the procedure it had before, and
// whether it is the control's outer window. Kept here rather than with the window (a window
// property, or comctl32's SetWindowSubclass, which keeps its chain in one): under Wine every
// look-up of a window property is a call to the server, and the chain's is made for every
// message, several times over for each window moved or sized.
struct TSubclassed {
    TWin32MessageTarget* Target;
    WNDPROC Previous;
    bool Outer;
};

std::unordered_map<HWND, TSubclassed>& Subclassed() {
    static std::unordered_map<HWND, TSubclassed> Windows;
    return Windows;
}

LRESULT CALLBACK SubclassProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    auto& Windows = Subclassed();
    const auto Found = Windows.find(Window);
    if (Found == Windows.end())
        return DefWindowProcW(Window, Message, WParam, LParam);
    TWin32MessageTarget* Target = Found->second.Target;
    if (Message == WM_NCDESTROY) {
        const WNDPROC Previous = Found->second.Previous;
        Windows.erase(Found);
        Target->WindowDestroyed(Window);
        return CallWindowProcW(Previous, Window, Message, WParam, LParam);
    }
    try {
        LRESULT Result = 0;
        if (Target->Receive(Window, Message, WParam, LParam, Result))
            return Result;
    } catch (...) {
        ReportError();
        return 0;
    }
    return CallPreviousProc(Window, Message, WParam, LParam);
}

} // namespace

void SubclassWindow(HWND Window, TWin32MessageTarget* Target, bool Outer) {
    const auto [Entry, New] = Subclassed().try_emplace(Window, TSubclassed{Target, nullptr, Outer});
    if (!New)
        return;
    Entry->second.Previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
}

TWin32MessageTarget* OuterWindowTarget(HWND Window) {
    const auto Found = Subclassed().find(Window);
    return Found != Subclassed().end() && Found->second.Outer ? Found->second.Target : nullptr;
}

LRESULT CallPreviousProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    const auto Found = Subclassed().find(Window);
    return Found != Subclassed().end()
               ? CallWindowProcW(Found->second.Previous, Window, Message, WParam, LParam)
               : DefWindowProcW(Window, Message, WParam, LParam);
}
