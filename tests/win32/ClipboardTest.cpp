#include "ClipboardReader.h"
#include "FillText.h"
#include "LargestAmount.h"
#include "SourceText.h"
#include "Win32Clipboard.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

namespace {

String Fill(int Length) {
    return GenerateFillText(SourceText, Length);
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

TEST_F(ClipboardTest, EmptyTextLeavesTheClipboardAsItWas) {
    OfferClipboardText(String());
    EXPECT_EQ(GetClipboardOwner(), Other.Window());
    EXPECT_EQ(ReadText(), "before");

    OfferClipboardText("ours.");
    OfferClipboardText(String());
    EXPECT_EQ(ReadText(), "ours.");
}

TEST_F(ClipboardTest, TextWithoutMemoryForItsCopyRendersNothing) {
    // More characters than an address space holds, so that copying them fails as it does for
    // a large text when memory is short. They are never read.
    const String Huge = String::Adopt(String::Storage(new char[1], std::default_delete<char[]>()),
                                      std::numeric_limits<std::size_t>::max() - 1);
    OfferClipboardText(Huge);
    EXPECT_EQ(ReadText(), std::nullopt);

    OfferClipboardText("after.");
    EXPECT_EQ(ReadText(), "after.");
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The largest amount, asked for by a reader and rendered at exit. Wine hands a clipboard block
// to its server in one write, which Linux cuts short above 2,147,479,552 bytes, and Wine then
// ends the program ("partial write"): there the text is not put on the clipboard, as when
// there is no memory for its copy, and the program goes on. Windows takes it whole. The
// 32-bit program's largest text leaves no room in its address space for a copy as large: the
// copy's memory is refused for real, and the reader finds no text either.
TEST_F(ClipboardTest, TheLargestTextNeverEndsTheProgram) {
    const std::size_t Size = LargestAmountHeld;
    // Committed pages read as zeros without being touched.
    auto* Bytes =
        static_cast<char*>(VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(Bytes, nullptr);
    const String Largest = String::Adopt(
        String::Storage(Bytes,
                        [](const char* P) { VirtualFree(const_cast<char*>(P), 0, MEM_RELEASE); }),
        Size);
    const bool NoCopy = UnderWine() || ProgramIs32Bit;
    OfferClipboardText(Largest);
    const auto Read = ReadText();
    if (NoCopy)
        EXPECT_EQ(Read, std::nullopt);
    else
        EXPECT_EQ(Read ? Read->size() : 0, Size);

    OfferClipboardText(Largest);
    KeepClipboardAfterExit();
    if (NoCopy) {
        EXPECT_EQ(ReadText(), std::nullopt);
    }

    OfferClipboardText("after.");
    EXPECT_EQ(ReadText(), "after.");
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
