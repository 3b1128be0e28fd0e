#pragma once

#include "DesktopSession.h"

// Programs of the Windows build (preset windows, cross-built) on the test's desktop, under
// Wine: a Wine prefix of the test's own (a copy of the one that the test wine_prefix_for_tests
// makes once per run), one wineserver for the session and Wine's desktop process (explorer,
// which also bridges the Windows clipboard to X's). Both outlive the programs, as a Windows
// session does; when the test ends, nothing of Wine is left running. Without the Windows build
// the tests skip, or fail where LOREM_REQUIRE_WINDOWS_BUILD is set (scripts/test sets it).
class WineDesktopTest : public DesktopSession {
protected:
    void SetUp() override;
    void StopSession() override;
    // Wine brings another client's clipboard over to Windows a moment after that client took
    // it, and a Windows program that puts its own text there in between loses it to that copy.
    // Wine asks the new owner once, and gives up for good on one that has not answered within
    // about half a second (one held up on a busy machine): its text then never comes.
    bool ClipboardReachedProgram(const std::string& Text) override;

public:
    // The path of a program in the Windows build tree, such as "tests/win32/clipboard_offer.exe".
    static std::string WindowsProgram(const std::string& InBuild);
    // Whether the Windows build is the 32-bit one (its lorem-filler.exe a PE32 program).
    static bool WindowsBuildIs32Bit();
    const std::string& Prefix() const { return FPrefix; }

    // Starts Exe with Args and waits until its top-level window named WindowName is on
    // screen, framed and focused.
    void StartWindowsProgram(const std::string& Exe, const std::vector<std::string>& Args,
                             const std::string& WindowName);
    // Variables the programs get on top of the session's, or instead of them (Wine hands
    // them on to the Linux programs it starts in turn).
    std::vector<std::string> ProgramEnv;
    // Whether the session starts Wine's desktop process before any program, as a test that
    // leaves that to cmake/wine-run does not.
    bool SessionStartsDesktop = true;

    // Whether Wine's desktop process (explorer.exe /desktop) runs in the prefix.
    bool DesktopProcessRunning() const;
    // Runs Exe with Args, which shows no window, to its end; its exit status.
    int RunWindowsProgram(const std::string& Exe, const std::vector<std::string>& Args,
                          std::chrono::milliseconds Timeout = 60s);

private:
    ChildProcess::Options WineStart(const std::string& Exe, const std::vector<std::string>& Args,
                                    const std::vector<std::string>& Extra = {}) const;
    void StartDesktopProcess();

    std::string FPrefix;
    ChildProcess FDesktop;
};
