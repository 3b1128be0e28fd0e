// lorem-filler.exe itself under Wine, driven from outside as another program drives it: its
// window, a Generate, and Exit, after which its text stays on the clipboard.

#include "ClipboardReader.h"
#include "FillText.h"
#include "SourceText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The program in the build tree, as a Windows path (Wine's drive Z: is the root).
std::string ProgramPath() {
    std::string Path = "Z:" LOREM_FILLER_EXE;
    for (char& C : Path)
        if (C == '/')
            C = '\\';
    return Path;
}

std::string TextOf(HWND Window) {
    std::string Text(std::size_t(SendMessageA(Window, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    Text.resize(std::size_t(SendMessageA(Window, WM_GETTEXT, Text.size(), LPARAM(Text.data()))));
    return Text;
}

// The child window of Top (at any depth) of that class and text.
HWND Descendant(HWND Top, const wchar_t* Class, const std::string& Text) {
    struct TSearch {
        const wchar_t* Class;
        const std::string& Text;
        HWND Found = nullptr;
    } Search{Class, Text};
    EnumChildWindows(
        Top,
        [](HWND Child, LPARAM Data) -> BOOL {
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

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        TOtherProgram().Copy("before");
        std::string CommandLine = "\"" + ProgramPath() + "\"";
        STARTUPINFOA Startup{};
        Startup.cb = sizeof Startup;
        ASSERT_TRUE(CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &Startup, &FProcess))
            << ProgramPath() << ": error " << GetLastError();
        WaitForInputIdle(FProcess.hProcess, 30'000);
        for (int Try = 0; Try < 400 && !FWindow; ++Try) {
            HWND Window = FindWindowW(L"LoremFillerForm", L"Lorem Filler");
            if (Window && IsWindowVisible(Window))
                FWindow = Window;
            else
                Sleep(25);
        }
        ASSERT_NE(FWindow, nullptr) << "the window did not appear";
    }
    void TearDown() override {
        if (WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(FProcess.hProcess, 1);
        CloseHandle(FProcess.hThread);
        CloseHandle(FProcess.hProcess);
    }
    // Closes the window as Exit does and waits for the program's end; its exit code.
    DWORD Exit() {
        SendMessageW(Descendant(FWindow, L"Button", "&Exit"), BM_CLICK, 0, 0);
        EXPECT_EQ(WaitForSingleObject(FProcess.hProcess, 30'000), WAIT_OBJECT_0);
        DWORD Code = DWORD(-1);
        GetExitCodeProcess(FProcess.hProcess, &Code);
        return Code;
    }

    PROCESS_INFORMATION FProcess{};
    HWND FWindow = nullptr;
};

TEST_F(ProgramTest, ShowsItsWindowOnTopAndEndsOnExit) {
    RECT Client;
    GetClientRect(FWindow, &Client);
    EXPECT_EQ(Client.right, 408);
    EXPECT_EQ(Client.bottom, 378);
    EXPECT_TRUE(GetWindowLongPtrW(FWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(Descendant(FWindow, L"Edit", "500"), nullptr);
    EXPECT_EQ(Exit(), 0u);
    EXPECT_EQ(ReadText(), "before");
}

TEST_F(ProgramTest, GeneratesOntoTheClipboardWhereTheTextStaysAfterExit) {
    SendMessageW(Descendant(FWindow, L"Button", "&Generate and Copy to Clipboard"), BM_CLICK, 0, 0);
    const String Expected = GenerateFillText(SourceText, 500);
    EXPECT_TRUE(ReadText() == Expected.View());
    EXPECT_EQ(Exit(), 0u);
    EXPECT_TRUE(ReadText() == Expected.View());
}

TEST_F(ProgramTest, CarriesItsVersion) {
    const std::string Path = ProgramPath();
    std::vector<char> Info(GetFileVersionInfoSizeA(Path.c_str(), nullptr));
    ASSERT_FALSE(Info.empty());
    ASSERT_TRUE(GetFileVersionInfoA(Path.c_str(), 0, DWORD(Info.size()), Info.data()));
    VS_FIXEDFILEINFO* Fixed = nullptr;
    UINT Size = 0;
    ASSERT_TRUE(VerQueryValueA(Info.data(), "\\", reinterpret_cast<void**>(&Fixed), &Size));
    EXPECT_EQ(Fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(Fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(Fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(Fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(Exit(), 0u);
}

} // namespace
