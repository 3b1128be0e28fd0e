// The Windows clipboard as X clients see it under Wine: clipboard_offer puts a fill text on
// it, and xclip reads it through each plain-text target while the program runs and after it
// has ended, with Wine's server and desktop process still there.
#include "SameText.h"
#include "WineDesktopTest.h"

#include "FillText.h"
#include "SourceText.h"

#include <tuple>

namespace {

enum class Phase { Running, Exited, Closed };

const char* PhaseName(Phase P) {
    switch (P) {
    case Phase::Running:
        return "WhileItRuns";
    case Phase::Exited:
        return "AfterItEnded";
    case Phase::Closed:
        return "AfterItsWindowWasClosed";
    }
    return "";
}

void PrintTo(Phase P, std::ostream* Out) {
    *Out << PhaseName(P);
}

} // namespace

class WineClipboard : public WineDesktopTest,
                      public testing::WithParamInterface<std::tuple<int, Phase>> {};

TEST_P(WineClipboard, OtherClientsReadTheTextByteForByte) {
    const auto [Length, When] = GetParam();
    const std::string Offer = WindowsProgram("tests/win32/clipboard_offer.exe");
    const std::string Count = std::to_string(Length);
    switch (When) {
    case Phase::Running:
        ClipboardTakenOverBy([&] {
            StartWindowsProgram(Offer, {"show", Count}, "Clipboard Offer");
        });
        break;
    case Phase::Exited:
        // Rendered by KeepClipboardAfterExit as it ends.
        ClipboardTakenOverBy([&] { ASSERT_EQ(RunWindowsProgram(Offer, {"own", Count}), 0); });
        break;
    case Phase::Closed:
        // Rendered as its window, the clipboard's owner, is destroyed.
        ClipboardTakenOverBy([&] {
            StartWindowsProgram(Offer, {"show", Count}, "Clipboard Offer");
        });
        Key({"alt+F4"});
        ASSERT_EQ(Program().WaitFor(60s), 0);
        break;
    }
    const std::string Want = GenerateFillText(SourceText, Length).ToStdString();
    const std::string Targets = ReadClipboard("TARGETS");
    for (const char* Target : {"UTF8_STRING", "STRING", "TEXT"}) {
        SCOPED_TRACE(Target);
        EXPECT_TRUE(Contains(Targets, Target));
        EXPECT_TRUE(SameText(ReadClipboard(Target, 120s), Want));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, WineClipboard,
                         testing::Combine(testing::Values(500, 1'000'000, 100'000'000),
                                          testing::Values(Phase::Running, Phase::Exited,
                                                          Phase::Closed)),
                         [](const auto& Info) {
                             return "Chars" + std::to_string(std::get<0>(Info.param)) + "_" +
                                    PhaseName(std::get<1>(Info.param));
                         });
