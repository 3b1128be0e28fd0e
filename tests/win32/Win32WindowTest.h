#pragma once

// The main window on the Win32 widget set under Wine: created as the program creates it, and
// driven by the input Wine delivers (SendInput) and by the messages other programs send.

// Before <windows.h>, whose macros rename some of the front end's names (AddForm).
#include "uF_lorem.h"

#include "ClipboardReader.h"
#include "LayoutGeometry.h"
#include "ShownBoxes.h"
#include "Win32Windows.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Handles every message waiting, as the message loop does (dialog keys first).
inline void Pump() {
    Win32ProcessMessages();
}

// Handles messages until Done() or some seconds have passed.
inline bool PumpUntil(const std::function<bool()>& Done, int Rounds = 400) {
    for (int Round = 0; Round < Rounds; ++Round) {
        Pump();
        if (Done())
            return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
    }
    return Done();
}

// Handles messages for a while, Rounds times 25 ms.
inline void PumpFor(int Rounds) {
    PumpUntil([] { return false; }, Rounds);
}

// The outer window of a control.
inline HWND W(const TControl* Control) {
    return Win32Window(Control->Handle());
}

// The windows inside a control, in the order they were made.
inline std::vector<HWND> Inner(HWND Window, const wchar_t* Class) {
    std::vector<HWND> Result;
    for (HWND Child = FindWindowExW(Window, nullptr, Class, nullptr); Child;
         Child = FindWindowExW(Window, Child, Class, nullptr))
        Result.push_back(Child);
    return Result;
}

inline HWND Preset(TRadioGroup* Group, int Index) {
    return Inner(W(Group), WC_BUTTONW).at(std::size_t(Index));
}

inline HWND SpinField(TSpinEdit* Spin) {
    return Inner(W(Spin), WC_EDITW).at(0);
}

inline HWND SpinArrows(TSpinEdit* Spin) {
    return Inner(W(Spin), UPDOWN_CLASSW).at(0);
}

// The text of a window as other programs read it: bytes of the system's code page.
inline std::string TextOf(HWND Window) {
    std::string Text(std::size_t(SendMessageA(Window, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    Text.resize(std::size_t(SendMessageA(Window, WM_GETTEXT, Text.size(), LPARAM(Text.data()))));
    return Text;
}

inline bool Checked(HWND Button) {
    return SendMessageW(Button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

inline RECT WindowRect(HWND Window) {
    RECT Rect;
    GetWindowRect(Window, &Rect);
    return Rect;
}

// Where a window lies in its parent's client area.
inline Layout::TBox BoxInParent(HWND Window) {
    RECT Rect = WindowRect(Window);
    MapWindowPoints(nullptr, GetParent(Window), reinterpret_cast<POINT*>(&Rect), 2);
    return {Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top};
}

namespace Layout {
inline bool operator==(const TBox& A, const TBox& B) {
    return A.Left == B.Left && A.Top == B.Top && A.Width == B.Width && A.Height == B.Height;
}

inline std::ostream& operator<<(std::ostream& Out, const TBox& Box) {
    return Out << Box.Left << "," << Box.Top << " " << Box.Width << "x" << Box.Height;
}
} // namespace Layout

// Input as the user gives it.

inline void Send(std::vector<INPUT> Inputs) {
    ASSERT_EQ(SendInput(UINT(Inputs.size()), Inputs.data(), sizeof(INPUT)), Inputs.size());
    Pump();
}

inline INPUT KeyInput(WORD Key, bool Up) {
    INPUT Input{};
    Input.type = INPUT_KEYBOARD;
    Input.ki.wVk = Key;
    const bool Extended =
        (Key >= VK_PRIOR && Key <= VK_DOWN) || Key == VK_INSERT || Key == VK_DELETE;
    Input.ki.dwFlags = (Up ? KEYEVENTF_KEYUP : 0) | (Extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return Input;
}

enum TMods : unsigned { mNone = 0, mShift = 1, mCtrl = 2, mAlt = 4 };

// One key pressed and let go, with the modifiers held around it.
inline void Press(WORD Key, unsigned Mods = mNone) {
    std::vector<INPUT> Inputs;
    const std::pair<unsigned, WORD> Modifiers[] = {
        {mShift, VK_SHIFT}, {mCtrl, VK_CONTROL}, {mAlt, VK_MENU}};
    for (const auto& [Mod, Vk] : Modifiers)
        if (Mods & Mod)
            Inputs.push_back(KeyInput(Vk, false));
    Inputs.push_back(KeyInput(Key, false));
    Inputs.push_back(KeyInput(Key, true));
    for (const auto& [Mod, Vk] : Modifiers)
        if (Mods & Mod)
            Inputs.push_back(KeyInput(Vk, true));
    Send(Inputs);
}

// Types Text as a keyboard (or an input method) gives characters: one key each.
inline void Type(std::string_view Text) {
    for (const char C : Text) {
        INPUT Down{};
        Down.type = INPUT_KEYBOARD;
        Down.ki.wScan = WORD(static_cast<unsigned char>(C));
        Down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT Up = Down;
        Up.ki.dwFlags |= KEYEVENTF_KEYUP;
        Send({Down, Up});
    }
}

inline POINT ToScreen(HWND Window, POINT Client) {
    ClientToScreen(Window, &Client);
    return Client;
}

inline void MouseButton(DWORD Flags) {
    INPUT Input{};
    Input.type = INPUT_MOUSE;
    Input.mi.dwFlags = Flags;
    Send({Input});
}

// A click of the left button as the window system delivers it: to whatever lies at that point.
inline void ClickAt(HWND Window, POINT Client) {
    const POINT Screen = ToScreen(Window, Client);
    SetCursorPos(Screen.x, Screen.y);
    Pump();
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
}

inline POINT Centre(HWND Window) {
    RECT Client;
    GetClientRect(Window, &Client);
    return {Client.right / 2, Client.bottom / 2};
}

// A freshly started main window for each test, shown as the program shows it, in the
// foreground with the focus.
class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override {
        Application->SetTitle("Lorem Filler");
        Application->CreateForm(frmLorem);
        Form = frmLorem;
        Form->Show();
        Pump();
        ASSERT_EQ(GetForegroundWindow(), W(Form));
    }
    void TearDown() override {
        delete frmLorem;
        frmLorem = nullptr;
        Pump();
    }

    void ClickAt(const TControl* Control, POINT Where) { ::ClickAt(W(Control), Where); }
    void ClickAt(const TControl* Control) { ::ClickAt(W(Control), Centre(W(Control))); }

    // Replaces the amount's text as typing over a selection of all of it does.
    void TypeAmount(std::string_view Text) {
        SetFocus(SpinField(Form->edtAmount));
        SendMessageW(SpinField(Form->edtAmount), EM_SETSEL, 0, -1);
        Type(Text);
    }
    std::string AmountText() const { return TextOf(SpinField(Form->edtAmount)); }

    // The form's control of that name.
    const TControl* Control(std::string_view Name) const {
        for (TComponent* Component : Form->Components())
            if (Component->Name() == Name)
                return dynamic_cast<const TControl*>(Component);
        return nullptr;
    }

    TfrmLorem* Form = nullptr;
};
