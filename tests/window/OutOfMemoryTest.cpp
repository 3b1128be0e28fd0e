// Generate on a machine that cannot hold the text: the address space is limited in a child
// process (gtest starts it afresh for the death test), so the real allocation fails where a
// real machine's would.

#include "WindowTest.h"

#include "FillText.h"
#include "MemoView.h"
#include "Proc.h"
#include "SourceText.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::size_t AddressSpaceInUse() {
    return std::size_t(ProcBytes(0, "status", "VmSize"));
}

QByteArray ClipboardBytes() {
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    return Data ? Data->data(QStringLiteral("text/plain")) : QByteArray();
}

// Each check that fails is written to stderr, where the parent shows it, and counted in the
// exit code.
struct TChecks {
    int Failed = 0;
    void operator()(bool Ok, const char* What) {
        if (!Ok) {
            std::fprintf(stderr, "failed: %s\n", What);
            ++Failed;
        }
    }
};

void GenerateTheLargestAmountWithoutTheMemory(TfrmLorem* Form) {
    TChecks Check;
    TShownBoxes Shown;
    const auto& Boxes = Shown.Boxes;
    std::vector<TCursor> CursorsWhileShown;
    Shown.WhileShown = [&] { CursorsWhileShown.push_back(Screen->Cursor()); };
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    const QByteArray Before = ClipboardBytes();
    Check(Before.size() == 500, "the first Generate of 500 put 500 characters on the clipboard");

    // Nearly enough for the text, but not quite: the allocation fails, and everything after it
    // (the error box, new threads for painting, the next text) still has ample room.
    const rlim_t Limit = AddressSpaceInUse() + 2147483647 - (rlim_t(256) << 20);
    const rlimit Limits{Limit, Limit};
    Check(setrlimit(RLIMIT_AS, &Limits) == 0, "the address space is limited");

    Form->edtAmount->SetValue(2147483647);
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    Check(Boxes.size() == 1, "one error box is shown");
    Check(!Boxes.empty() && Boxes[0].Caption == "Lorem Filler", "the box's caption");
    Check(!Boxes.empty() && Boxes[0].Text == "Out of memory.", "the box's text");
    Check(CursorsWhileShown == std::vector<TCursor>{crDefault},
          "the cursor is back to default while the box is up");
    Check(Screen->Cursor() == crDefault, "the cursor is back to default");
    Check(QGuiApplication::overrideCursor() == nullptr, "no override cursor is left");
    Check(Form->mmoLorem->Text().IsEmpty(), "the display is empty");
    Check(Form->mmoTemp->Text().IsEmpty(), "the work memo is empty");
    Check(ClipboardBytes() == Before, "the clipboard keeps the text it had");

    // The program carries on.
    Form->edtAmount->SetValue(500);
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    const String Expected = GenerateFillText(SourceText, 500);
    Check(Form->mmoLorem->Text() == Expected, "the next Generate of 500 shows the text");
    Check(ClipboardBytes() == QByteArray(Expected.Data(), 500), "and puts it on the clipboard");
    Check(Boxes.size() == 1, "and shows no box");
    std::fflush(stderr);
    std::_Exit(Check.Failed);
}

// Ctrl+C on a part of the largest text, when the memory left would not hold a copy of it.
void CopyAPartOfTheLargestTextWithoutTheMemory(TfrmLorem* Form) {
    TChecks Check;
    TShownBoxes Shown;
    const auto& Boxes = Shown.Boxes;
    Form->edtAmount->SetValue(2147483647);
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    auto* View = static_cast<TMemoView*>(W(Form->mmoLorem));
    Check(Boxes.empty() && qsizetype(View->Host().Text().Length()) == 2147483647,
          "the largest text is generated");

    const rlim_t Limit = AddressSpaceInUse() + (rlim_t(64) << 20);
    const rlimit Limits{Limit, Limit};
    Check(setrlimit(RLIMIT_AS, &Limits) == 0, "the address space is limited");
    View->Host().Select(1, qsizetype(View->Host().Text().Length()) - 2);
    QTest::keyClick(View, Qt::Key_C, Qt::ControlModifier);
    const QByteArray Copied = ClipboardBytes();
    if (Boxes.empty()) {
        Check(Copied.constData() == View->Host().Text().Data() + 1, "the copy is the text's bytes");
        Check(Copied.size() == qsizetype(View->Host().Text().Length()) - 2,
              "all of the selection is copied");
    } else {
        Check(Boxes.size() == 1 && Boxes[0].Text == "Out of memory.", "or the error box");
    }

    // The program carries on.
    Form->edtAmount->SetValue(500);
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    const String Expected = GenerateFillText(SourceText, 500);
    Check(Form->mmoLorem->Text() == Expected, "the next Generate of 500 shows the text");
    Check(ClipboardBytes() == QByteArray(Expected.Data(), 500), "and puts it on the clipboard");
    std::fflush(stderr);
    std::_Exit(Check.Failed);
}

TEST_F(MainWindowTest, CopyingAPartOfTheLargestTextNeedsNoMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CopyAPartOfTheLargestTextWithoutTheMemory(Form), testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, OutOfMemoryIsShownAndTheProgramCarriesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(GenerateTheLargestAmountWithoutTheMemory(Form), testing::ExitedWithCode(0), "");
}

} // namespace
