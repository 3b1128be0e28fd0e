#pragma once

// lorem-filler.exe started from outside as another program starts it, its window found as
// other programs find it, and the program ended with its own Exit button.

#include "Wait.h"

#include <windows.h>

#include <string>

// A path of the build machine as a Windows path (Wine's drive Z: is the root).
inline std::string WindowsPath(const std::string& Path) {
    std::string Result = "Z:" + Path;
    for (char& C : Result)
        if (C == '/')
            C = '\\';
    return Result;
}

inline std::string TextOf(HWND Window) {
    std::string Text(std::size_t(SendMessageA(Window, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    Text.resize(std::size_t(SendMessageA(Window, WM_GETTEXT, Text.size(), LPARAM(Text.data()))));
    return Text;
}

// The child window of Top (at any depth) of that class and text.
inline HWND Descendant(HWND Top, const wchar_t* Class, const std::string& Text) {
    struct TSearch {
        const wchar_t* Class;
        const std::string& Text;
        HWND Found = nullptr;
    } Search{Class, Text};
    EnumChildWindows(
        Top,
        [](HWND Child, LPARAM Data) CALLBACK -> BOOL {
            auto& S = *reinterpret_cast<TSearch*>(Data);
            wchar_t Class[64] = {};
            GetClassNameW(Child, Class, 64);
            if (lstrcmpiW(Class, S.Class) == 0 && TextOf(Child) == S.Text) {
                S.Found = Child;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&Search));
    return Search.Found;
}

// Starts the program at Path (a Windows path) into Process; the system's error, or 0.
inline DWORD StartProgram(const std::string& Path, PROCESS_INFORMATION& Process) {
    std::string CommandLine = "\"" + Path + "\"";
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    if (!CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &Process))
        return GetLastError();
    return 0;
}

// The program's main window once Process shows it; none if it has not within 10 s.
inline HWND WaitForWindow(const PROCESS_INFORMATION& Process) {
    WaitForInputIdle(Process.hProcess, 30'000);
    HWND Window = nullptr;
    const bool Shown = WaitUntil(
        [&] {
            Window = FindWindowW(L"LoremFillerForm", L"Lorem Filler");
            DWORD Owner = 0;
            if (Window)
                GetWindowThreadProcessId(Window, &Owner);
            return Window && Owner == Process.dwProcessId && IsWindowVisible(Window);
        },
        std::chrono::seconds(10), std::chrono::milliseconds(25));
    return Shown ? Window : nullptr;
}

// Closes the window as Exit does and waits for the program's end: its exit code, or
// STILL_ACTIVE if it has not ended within 30 s.
inline DWORD ExitProgram(HWND Window, const PROCESS_INFORMATION& Process) {
    SendMessageW(Descendant(Window, L"Button", "&Exit"), BM_CLICK, 0, 0);
    WaitForSingleObject(Process.hProcess, 30'000);
    DWORD Code = STILL_ACTIVE;
    GetExitCodeProcess(Process.hProcess, &Code);
    return Code;
}

// Ends the program if it still runs, and lets go of it.
inline void CloseProgram(PROCESS_INFORMATION& Process) {
    if (!Process.hProcess)
        return;
    if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(Process.hProcess, 1);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    Process = {};
}
