// lorem-filler.exe itself under Wine, driven from outside as another program drives it: its
// window, a Generate, and Exit, after which its text stays on the clipboard.

#include "ClipboardReader.h"
#include "FillText.h"
#include "LargestAmount.h"
#include "ProgramWindow.h"
#include "SourceText.h"
#include "Wait.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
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

// The program's memos and the length of each one's text, in the order of their windows.
std::vector<LRESULT> MemoLengths(HWND Top) {
    std::vector<LRESULT> Lengths;
    EnumChildWindows(
        Top,
        [](HWND Child, LPARAM Data) CALLBACK -> BOOL {
            wchar_t Class[64] = {};
            GetClassNameW(Child, Class, 64);
            if (std::wstring_view(Class) == L"LoremFillerMemo")
                reinterpret_cast<std::vector<LRESULT>*>(Data)->push_back(
                    SendMessageW(Child, WM_GETTEXTLENGTH, 0, 0));
            return TRUE;
        },
        LPARAM(&Lengths));
    return Lengths;
}

// The error box the program shows, as another program sees it.
struct TErrorBox {
    HWND Window = nullptr;
    std::string Caption, Text;
};

TErrorBox ErrorBoxOf(const PROCESS_INFORMATION& Process, HWND Owner) {
    TErrorBox Box;
    for (HWND Window = FindWindowW(L"#32770", nullptr); Window;
         Window = FindWindowExW(nullptr, Window, L"#32770", nullptr)) {
        DWORD Id = 0;
        GetWindowThreadProcessId(Window, &Id);
        if (Id == Process.dwProcessId && IsWindowVisible(Window) &&
            GetWindow(Window, GW_OWNER) == Owner) {
            Box.Window = Window;
            Box.Caption = TextOf(Window);
            // Its message is the static control that is not the icon.
            EnumChildWindows(
                Window,
                [](HWND Child, LPARAM Data) CALLBACK -> BOOL {
                    wchar_t Class[32] = {};
                    GetClassNameW(Child, Class, 32);
                    auto& Text = *reinterpret_cast<std::string*>(Data);
                    if (std::wstring_view(Class) == L"Static" &&
                        (GetWindowLongPtrW(Child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
                        Text.empty())
                        Text = TextOf(Child);
                    return TRUE;
                },
                LPARAM(&Box.Text));
        }
    }
    return Box;
}

// The error box that the program is bringing up: it answers messages while the box is being
// made, before the box is shown.
TErrorBox AwaitErrorBox(const PROCESS_INFORMATION& Process, HWND Owner) {
    TErrorBox Box;
    WaitUntil([&] { return (Box = ErrorBoxOf(Process, Owner)).Window != nullptr; },
              std::chrono::seconds(10), std::chrono::milliseconds(10));
    return Box;
}

// An amount typed into the program's amount field, then Generate clicked as a user clicks it.
// Returns once the program answers again: after Generate, or with its error box up.
void GenerateFromOutside(HWND Window, std::int32_t Amount) {
    // The amount field is the window's one edit field.
    HWND Field = nullptr;
    EnumChildWindows(
        Window,
        [](HWND Child, LPARAM Data) CALLBACK -> BOOL {
            wchar_t Class[16] = {};
            GetClassNameW(Child, Class, 16);
            if (lstrcmpiW(Class, L"Edit") != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(Data) = Child;
            return FALSE;
        },
        LPARAM(&Field));
    SetWindowTextW(Field, std::to_wstring(Amount).c_str());
    // Both are sent, not posted: a thread takes the messages sent to it before those posted,
    // and a posted click could come after the answer. The sent ones come in the order sent,
    // the answer once the click has been handled, or from the error box's own loop.
    SendNotifyMessageW(Descendant(Window, L"Button", "&Generate and Copy to Clipboard"), BM_CLICK,
                       0, 0);
    DWORD_PTR Answer = 0;
    ASSERT_NE(SendMessageTimeoutW(Window, WM_NULL, 0, 0, SMTO_NORMAL, 120'000, &Answer), 0)
        << "the program did not answer";
}

// What the tests' own Windows reader (clipboard_read_fill, beside this test) read of the
// clipboard's plain text, compared with the fill text of Amount characters: "N whole", "none"...
std::string ReadFromOutside(std::int32_t Amount) {
    SECURITY_ATTRIBUTES Inherited{sizeof Inherited, nullptr, TRUE};
    HANDLE Out = nullptr, In = nullptr;
    if (!CreatePipe(&Out, &In, &Inherited, 0))
        return "no pipe";
    SetHandleInformation(Out, HANDLE_FLAG_INHERIT, 0);
    std::string CommandLine =
        "\"" + WindowsPath(CLIPBOARD_READ_FILL_EXE) + "\" " + std::to_string(Amount);
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdOutput = In;
    PROCESS_INFORMATION Reader{};
    const bool Started = CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &Startup, &Reader);
    CloseHandle(In);
    std::string Said;
    char Chunk[256];
    DWORD Got = 0;
    while (Started && ReadFile(Out, Chunk, sizeof Chunk, &Got, nullptr) && Got > 0)
        Said.append(Chunk, Got);
    CloseHandle(Out);
    if (!Started)
        return "not started";
    WaitForSingleObject(Reader.hProcess, INFINITE);
    CloseHandle(Reader.hThread);
    CloseHandle(Reader.hProcess);
    return Said.substr(0, Said.find_first_of("\r\n"));
}

// The largest amounts, each twice in a row as a user asks for them: the second Generate does what
// the first did (the same amount gives the same text). Every text the program offers is read
// whole by another program; where the clipboard's copy of a text cannot be had (beside the text
// in the 32-bit program's address space, or on Wine's clipboard at all), Generate says so, the
// text is shown and the clipboard stays as it was.
class LargeAmountTest : public ProgramTest, public testing::WithParamInterface<std::int32_t> {};

TEST_P(LargeAmountTest, TwiceGivesTheSameAndWhatIsOfferedIsReadWhole) {
    const std::int32_t Amount = GetParam();
    const bool Offered = Amount <= LargestAmountReadWhole;
    for (int Time = 0; Time < 2; ++Time) {
        SCOPED_TRACE(Time);
        GenerateFromOutside(FWindow, Amount);
        const TErrorBox Box =
            Offered ? ErrorBoxOf(FProcess, FWindow) : AwaitErrorBox(FProcess, FWindow);
        if (Box.Window)
            PostMessageW(Box.Window, WM_COMMAND, IDOK, 0);
        if (!ProgramIs32Bit && Box.Text == "Out of memory.")
            GTEST_SKIP() << "no memory for the text on this machine";
        const std::vector<LRESULT> Lengths = MemoLengths(FWindow);
        EXPECT_EQ(std::count(Lengths.begin(), Lengths.end(), LRESULT(Amount)), 2);
        if (Offered) {
            EXPECT_EQ(Box.Window, nullptr) << Box.Text;
            EXPECT_EQ(ReadFromOutside(Amount), std::to_string(Amount) + " whole");
        } else {
            EXPECT_EQ(Box.Text, "The text is too large for the clipboard.");
            EXPECT_EQ(ReadText(), "before");
        }
    }
    EXPECT_EQ(Exit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(LargestAmounts, LargeAmountTest, testing::ValuesIn(AmountsOfferedAndNot));

// Amounts the 32-bit program has no room for: "Out of memory." in the standard error box, and
// once it is answered the program is as it was before the click, and carries on.
TEST_F(ProgramTest, AnAmountWithoutRoomShowsOutOfMemoryAndTheProgramCarriesOn) {
    if (!ProgramIs32Bit)
        GTEST_SKIP() << "the 64-bit program has room for every amount";
    const std::vector<LRESULT> AtStart = MemoLengths(FWindow);
    for (const std::int32_t Amount : AmountsWithoutRoom) {
        SCOPED_TRACE(Amount);
        GenerateFromOutside(FWindow, Amount);
        const TErrorBox Box = AwaitErrorBox(FProcess, FWindow);
        ASSERT_NE(Box.Window, nullptr) << "no error box";
        EXPECT_EQ(Box.Caption, "Lorem Filler");
        EXPECT_EQ(Box.Text, "Out of memory.");
        SendMessageW(Box.Window, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(MemoLengths(FWindow), AtStart);
        EXPECT_EQ(ReadText(), "before");
        SetWindowTextW(Descendant(FWindow, L"Edit", std::to_string(Amount)), L"500");
    }
    SendMessageW(Descendant(FWindow, L"Button", "&Generate and Copy to Clipboard"), BM_CLICK, 0, 0);
    EXPECT_TRUE(ReadText() == GenerateFillText(SourceText, 500).View());
    EXPECT_EQ(Exit(), 0u);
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

// Where the 32-bit program's limits lie, found by halving from outside as a user would meet
// them (the largest amount offered, read whole by the reader, and the largest shown), within
// the amounts the tests take on either side of them. The figures go to the test's report.
TEST_F(ProgramTest, The32BitProgramsLimitsLieBetweenTheTestsAmounts) {
    if (!ProgramIs32Bit)
        GTEST_SKIP() << "the 64-bit program's limit is Wine's clipboard";
    const auto BoxAfter = [&](std::int32_t Amount) {
        GenerateFromOutside(FWindow, Amount);
        TErrorBox Box;
        for (int Try = 0; Try < 200 && !Box.Window; ++Try, Sleep(10))
            Box = ErrorBoxOf(FProcess, FWindow);
        if (Box.Window)
            SendMessageW(Box.Window, WM_COMMAND, IDOK, 0);
        return Box.Text;
    };
    // The largest amount between Low and High that shows Box (Low shows it, High does not).
    const auto Largest = [&](std::int32_t Low, std::int32_t High, const std::string& Box) {
        EXPECT_EQ(BoxAfter(Low), Box) << Low;
        EXPECT_NE(BoxAfter(High), Box) << High;
        while (High - Low > 100'000) {
            const std::int32_t Middle = Low + (High - Low) / 2;
            (BoxAfter(Middle) == Box ? Low : High) = Middle;
        }
        return Low;
    };
    const std::int32_t Offered = Largest(LargestAmountReadWhole, 1'500'000'000, "");
    RecordProperty("LargestOffered", Offered);
    BoxAfter(Offered);
    EXPECT_EQ(ReadFromOutside(Offered), std::to_string(Offered) + " whole");
    const std::int32_t Held = Largest(LargestAmountHeld, AmountsWithoutRoom[0],
                                      "The text is too large for the clipboard.");
    RecordProperty("LargestHeld", Held);
    EXPECT_EQ(Exit(), 0u);
}

} // namespace
