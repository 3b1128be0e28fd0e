#pragma once

// The message boxes a program's thread shows while a TShownBoxes lives: each is read as it
// comes up (a hook on the thread's windows sees the box activated, its texts set), then
// answered with OK, as a user would.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TShownBoxes {
public:
    struct TBox {
        std::string Caption, Text;
    };

    TShownBoxes()
        : FBefore(Current) {
        Current = this;
        FHook = SetWindowsHookExW(WH_CBT, Watch, nullptr, GetCurrentThreadId());
    }
    ~TShownBoxes() {
        UnhookWindowsHookEx(FHook);
        Current = FBefore;
    }
    TShownBoxes(const TShownBoxes&) = delete;
    TShownBoxes& operator=(const TShownBoxes&) = delete;

    std::vector<TBox> Boxes;
    // Runs while each box is up.
    std::function<void()> WhileShown;

    // The boxes' texts, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> Result;
        for (const TBox& Box : Boxes)
            Result.push_back(Box.Text);
        return Result;
    }

private:
    static std::string TextOf(HWND Window) {
        std::string Text(std::size_t(GetWindowTextLengthA(Window)) + 1, '\0');
        Text.resize(std::size_t(GetWindowTextA(Window, Text.data(), int(Text.size()))));
        return Text;
    }
    // A message box's text is its static control that is not an icon.
    static BOOL CALLBACK ReadText(HWND Child, LPARAM Into) {
        char Class[16] = {};
        GetClassNameA(Child, Class, sizeof Class);
        const auto Style = GetWindowLongPtrW(Child, GWL_STYLE);
        auto& Text = *reinterpret_cast<std::string*>(Into);
        if (std::string(Class) == "Static" && (Style & SS_TYPEMASK) != SS_ICON && Text.empty())
            Text = TextOf(Child);
        return TRUE;
    }
    static LRESULT CALLBACK Watch(int Code, WPARAM Window, LPARAM Info) {
        char Class[16] = {};
        if (Code == HCBT_ACTIVATE && Current && GetClassNameA(HWND(Window), Class, sizeof Class) &&
            std::string(Class) == "#32770") {
            const HWND Box = HWND(Window);
            if (Box == Current->FLast)
                return CallNextHookEx(nullptr, Code, Window, Info);
            Current->FLast = Box;
            TBox Seen{TextOf(Box), {}};
            EnumChildWindows(Box, ReadText, reinterpret_cast<LPARAM>(&Seen.Text));
            Current->Boxes.push_back(std::move(Seen));
            if (Current->WhileShown)
                Current->WhileShown();
            PostMessageW(Box, WM_COMMAND, IDOK, 0);
        }
        return CallNextHookEx(nullptr, Code, Window, Info);
    }

    static inline TShownBoxes* Current = nullptr;
    TShownBoxes* FBefore;
    HHOOK FHook;
    // The box last read, which may be activated again before it takes the answer.
    HWND FLast = nullptr;
};
