#include "ClipboardReader.h"
#include "FillText.h"
#include "LargestAmount.h"
#include "SourceText.h"
#include "Win32Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <limits>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace {

String Fill(int Length) {
    return GenerateFillText(SourceText, Length);
}

// The length of the clipboard's plain text with its closing NUL where it is all Fill; 0 when
// it has no text, or other characters.
std::size_t ReadClipboardSize(char Fill) {
    if (!OpenClipboard(nullptr))
        return 0;
    std::size_t Size = 0;
    if (HANDLE Data = GetClipboardData(CF_TEXT)) {
        const std::string_view Block(static_cast<const char*>(GlobalLock(Data)), GlobalSize(Data));
        const auto End = Block.find('\0');
        if (End != Block.npos && Block.substr(0, End).find_first_not_of(Fill) == Block.npos)
            Size = End + 1;
        GlobalUnlock(Data);
    }
    CloseClipboard();
    return Size;
}

// Each case starts with another program's text on the clipboard.
class ClipboardTest : public testing::Test {
protected:
    void SetUp() override { Other.Copy("before"); }
    TOtherProgram Other;
};

class ClipboardReadBackTest : public ClipboardTest, public testing::WithParamInterface<int> {};

TEST_P(ClipboardReadBackTest, ReadsBackAsTextAndAsUnicodeText) {
    const String Text = Fill(GetParam());
    OfferClipboardText(Text);
    EXPECT_EQ(ReadText(), Text.View());
    // Windows makes the Unicode text from the plain text; the program's text is ASCII.
    EXPECT_EQ(ReadUnicodeText(), std::wstring(Text.View().begin(), Text.View().end()));
}

INSTANTIATE_TEST_SUITE_P(Lengths, ClipboardReadBackTest, testing::Values(1, 5000, 10'000'000));

TEST_F(ClipboardTest, HoldsTheTextWithoutCopyingUntilAnotherProgramTakesTheClipboard) {
    const String Text = Fill(500);
    OfferClipboardText(Text);
    EXPECT_EQ(Text.Chars().use_count(), 2);
    Other.Copy("other");
    EXPECT_EQ(Text.Chars().use_count(), 1);
    EXPECT_EQ(ReadText(), "other");
}

TEST_F(ClipboardTest, NewTextReplacesTheOfferedOne) {
    const String First = Fill(100);
    OfferClipboardText(First);
    OfferClipboardText("second.");
    EXPECT_EQ(First.Chars().use_count(), 1);
    EXPECT_EQ(ReadText(), "second.");
}

TEST_F(ClipboardTest, ThePreviousTextIsLetGoOnceTheNewOneIsOffered) {
    // Whether the previous text's memory went back with the clipboard closed again, the new
    // text offered and other programs told of it.
    static bool Released, ClipboardClosed;
    Released = ClipboardClosed = false;
    {
        char* Chars = new char[8];
        std::memcpy(Chars, "first.", 7);
        const auto LetGo = [](const char* Of) {
            Released = true;
            ClipboardClosed = GetOpenClipboardWindow() == nullptr;
            delete[] Of;
        };
        OfferClipboardText(String::Adopt(String::Storage(Chars, LetGo), 6));
    }
    EXPECT_FALSE(Released);
    OfferClipboardText("second.");
    EXPECT_TRUE(Released);
    EXPECT_TRUE(ClipboardClosed);
    EXPECT_EQ(ReadText(), "second.");
}

TEST_F(ClipboardTest, EmptyTextLeavesTheClipboardAsItWas) {
    OfferClipboardText(String());
    EXPECT_EQ(GetClipboardOwner(), Other.Window());
    EXPECT_EQ(ReadText(), "before");

    OfferClipboardText("ours.");
    OfferClipboardText(String());
    EXPECT_EQ(ReadText(), "ours.");
}

TEST_F(ClipboardTest, TextWithoutRoomForItsCopyIsRefusedWithTheClipboardAsItWas) {
    // More characters than an address space holds, so that its copy has no room, as a large
    // text's copy has none when memory is short. They are never read.
    const String Huge = String::Adopt(String::Storage(new char[1], std::default_delete<char[]>()),
                                      std::numeric_limits<std::size_t>::max() - 1);
    EXPECT_THROW(OfferClipboardText(Huge), std::runtime_error);
    EXPECT_EQ(GetClipboardOwner(), Other.Window());
    EXPECT_EQ(ReadText(), "before");

    OfferClipboardText("after.");
    EXPECT_EQ(ReadText(), "after.");
}

// A text of Size bytes in committed pages, which read as zeros without being touched.
String ZeroText(std::size_t Size) {
    auto* Bytes =
        static_cast<char*>(VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!Bytes)
        throw std::bad_alloc();
    return String::Adopt(
        String::Storage(Bytes,
                        [](const char* P) { VirtualFree(const_cast<char*>(P), 0, MEM_RELEASE); }),
        Size);
}

// Wine hands a clipboard block to its server in one write, which Linux cuts short above
// 2,147,479,552 bytes, and Wine then ends the program ("partial write"). There a text too
// large for that is refused at once, from the largest amount down to the first that leaves
// room for the request around the block, and the clipboard stays as it was. Windows takes
// the largest whole.
TEST_F(ClipboardTest, ATextTooLargeForWinesClipboardIsRefusedWithTheClipboardAsItWas) {
    if (!UnderWine()) {
        if (ProgramIs32Bit)
            GTEST_SKIP() << "the 32-bit program has no room for the largest text";
        const String Largest = ZeroText(2147483647);
        std::memset(const_cast<char*>(Largest.Data()), 'x', Largest.Length());
        OfferClipboardText(Largest);
        EXPECT_EQ(ReadClipboardSize('x'), Largest.Length() + 1);
        return;
    }
    for (const std::size_t Size : {std::size_t(2147483647), std::size_t(2147414016)}) {
        SCOPED_TRACE(Size);
        // Refused before a character is read: a string of that length over one character, which
        // the 32-bit program has the room for too.
        const String TooLarge =
            String::Adopt(String::Storage(new char[1], std::default_delete<char[]>()), Size);
        try {
            OfferClipboardText(TooLarge);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& Error) {
            EXPECT_STREQ(Error.what(), "The text is too large for the clipboard");
        }
        EXPECT_EQ(GetClipboardOwner(), Other.Window());
        EXPECT_EQ(ReadText(), "before");
        KeepClipboardAfterExit();
        EXPECT_EQ(ReadText(), "before");
    }
    OfferClipboardText("after.");
    EXPECT_EQ(ReadText(), "after.");
}

// Just below Wine's bound: the largest text that Wine's clipboard takes, rendered when a
// reader asks for it and again at exit, the program going on. Its pages are left untouched
// but for its first and last characters, so that the reader's block shows where it ends.
TEST_F(ClipboardTest, TheLargestTextWinesClipboardTakesIsRenderedWhole) {
    if (ProgramIs32Bit)
        GTEST_SKIP() << "the 32-bit program has no room for a text this large";
    const std::size_t Size = 2147414015;
    const String Text = ZeroText(Size);
    char* Chars = const_cast<char*>(Text.Data());
    Chars[0] = Chars[Size - 1] = 'x';
    const auto Read = [] {
        std::string Seen;
        if (!OpenClipboard(nullptr))
            return Seen;
        if (HANDLE Data = GetClipboardData(CF_TEXT)) {
            const auto* Block = static_cast<const char*>(GlobalLock(Data));
            const std::size_t Length = GlobalSize(Data);
            Seen = std::to_string(Length);
            if (Length == Size + 1)
                Seen += std::string(" ") + Block[0] + Block[Size - 1] + char('0' + Block[Size]);
            GlobalUnlock(Data);
        }
        CloseClipboard();
        return Seen;
    };
    OfferClipboardText(Text);
    EXPECT_EQ(Read(), std::to_string(Size + 1) + " xx0");
    OfferClipboardText(Text);
    KeepClipboardAfterExit();
    EXPECT_EQ(Read(), std::to_string(Size + 1) + " xx0");
}

// The 32-bit program's largest text leaves no room in its address space for a copy as large:
// it is refused at once, and the clipboard stays as it was.
TEST_F(ClipboardTest, TheLargestTextOfThe32BitProgramIsRefusedWithTheClipboardAsItWas) {
    if (!ProgramIs32Bit)
        GTEST_SKIP() << "the 64-bit program has room for the copy";
    const String Largest = ZeroText(LargestAmountHeld);
    EXPECT_THROW(OfferClipboardText(Largest), std::runtime_error);
    EXPECT_EQ(GetClipboardOwner(), Other.Window());
    KeepClipboardAfterExit();
    EXPECT_EQ(ReadText(), "before");

    OfferClipboardText("after.");
    EXPECT_EQ(ReadText(), "after.");
}

// A large text offered keeps room for its copy, and where memory runs out the program lets go of
// it: the clipboard then holds nothing, and the memory is had.
TEST_F(ClipboardTest, ALargeTextOfferedIsLetGoWhereMemoryRunsOut) {
    EXPECT_FALSE(LetGoOfLargeClipboardText());
    OfferClipboardText("small.");
    EXPECT_FALSE(LetGoOfLargeClipboardText());
    EXPECT_EQ(ReadText(), "small.");

    const std::size_t Size = 64 << 20;
    const auto Large = [&] {
        const String Text = ZeroText(Size);
        std::memset(const_cast<char*>(Text.Data()), 'x', Size);
        return Text;
    };
    std::weak_ptr<const char> Held;
    {
        const String Text = Large();
        Held = Text.Chars();
        OfferClipboardText(Text);
    }
    EXPECT_FALSE(Held.expired());
    EXPECT_TRUE(LetGoOfLargeClipboardText());
    EXPECT_TRUE(Held.expired());
    EXPECT_EQ(ReadText(), std::nullopt);
    EXPECT_FALSE(LetGoOfLargeClipboardText());

    // Once read, the system's copy is what goes.
    OfferClipboardText(Large());
    EXPECT_EQ(ReadClipboardSize('x'), Size + 1);
    EXPECT_TRUE(LetGoOfLargeClipboardText());
    EXPECT_EQ(ReadText(), std::nullopt);
}

TEST_F(ClipboardTest, ClipboardHeldOpenElsewhereRaisesAnErrorAndStaysAsItWas) {
    std::promise<void> Opened, Release;
    std::thread Holder([&] {
        OpenClipboard(nullptr);
        Opened.set_value();
        Release.get_future().wait();
        CloseClipboard();
    });
    Opened.get_future().wait();
    EXPECT_THROW(OfferClipboardText("ours."), std::system_error);
    Release.set_value();
    Holder.join();
    EXPECT_EQ(ReadText(), "before");
}

// Runs clipboard_offer (beside this test) to its end, answering the messages that its
// clipboard calls send to this process's windows meanwhile. Returns its exit code.
DWORD RunOfferProgram(const std::wstring& Arguments) {
    std::wstring Path(MAX_PATH, L'\0');
    Path.resize(GetModuleFileNameW(nullptr, Path.data(), DWORD(Path.size())));
    Path.replace(Path.find_last_of(L'\\') + 1, std::wstring::npos, L"clipboard_offer.exe");
    std::wstring CommandLine = L"\"" + Path + L"\" " + Arguments;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    if (!CreateProcessW(Path.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &Startup, &Process)) {
        ADD_FAILURE() << "Cannot start clipboard_offer.exe: error " << GetLastError();
        return DWORD(-1);
    }
    while (MsgWaitForMultipleObjects(1, &Process.hProcess, FALSE, 60'000, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
        MSG Message;
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&Message);
    }
    DWORD Code = DWORD(-1);
    EXPECT_EQ(WaitForSingleObject(Process.hProcess, 0), WAIT_OBJECT_0) << "still running";
    GetExitCodeProcess(Process.hProcess, &Code);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return Code;
}

class ClipboardAfterExitTest : public ClipboardTest,
                               public testing::WithParamInterface<const wchar_t*> {};

TEST_P(ClipboardAfterExitTest, TextStaysAfterTheProgramEnds) {
    const int Length = 100'000;
    ASSERT_EQ(RunOfferProgram(std::wstring(GetParam()) + L" " + std::to_wstring(Length)), 0u);
    EXPECT_FALSE(IsWindow(GetClipboardOwner()));
    const String Text = Fill(Length);
    EXPECT_EQ(ReadText(), Text.View());
    EXPECT_EQ(ReadUnicodeText(), std::wstring(Text.View().begin(), Text.View().end()));
}

INSTANTIATE_TEST_SUITE_P(Owners, ClipboardAfterExitTest, testing::Values(L"own", L"window"),
                         [](const auto& Info) {
                             return std::wstring_view(Info.param) == L"own" ? "OwnWindow"
                                                                            : "ProgramsWindow";
                         });

} // namespace
