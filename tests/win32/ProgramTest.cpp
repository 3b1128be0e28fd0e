// lorem-filler.exe itself under Wine, driven from outside as another program drives it: its
// window, a Generate, and Exit, after which its text stays on the clipboard.

#include "ClipboardReader.h"
#include "FillText.h"
#include "ProgramWindow.h"
#include "SourceText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The program in the build tree.
std::string ProgramPath() {
    return WindowsPath(LOREM_FILLER_EXE);
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        TOtherProgram().Copy("before");
        ASSERT_EQ(StartProgram(ProgramPath(), FProcess), 0u) << ProgramPath();
        FWindow = WaitForWindow(FProcess);
        ASSERT_NE(FWindow, nullptr) << "the window did not appear";
    }
    void TearDown() override { CloseProgram(FProcess); }
    // Closes the window as Exit does and waits for the program's end; its exit code.
    DWORD Exit() { return ExitProgram(FWindow, FProcess); }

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
