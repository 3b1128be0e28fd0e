/*
 * Clicks through the program's main window form and looks at its memos from the screen side. Each
 * test fetches the TMemoView behind a form memo, then compares the view's host, scroll bar and
 * frame with the text the memo holds.
 */
#include "MemoViewGeometry.h"
#include "WindowTest.h"

#include <QScrollBar>

namespace {

TMemoView* View(const TControl* Memo) {
    return static_cast<TMemoView*>(W(Memo));
}

using MemoTest = MainWindowTest;

TEST_F(MemoTest, TheDisplayShowsTheMemosOwnBytes) {
    Form->edtAmount->SetValue(10000000);
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    TMemoView* Display = View(Form->mmoLorem);
    ASSERT_EQ(Form->mmoLorem->Text().Length(), 10000000u);
    // Data() returns a pointer, so equality means that the view and the memo share one buffer; an
    // equal copy would fail.
    EXPECT_EQ(Display->Host().Text().Data(), Form->mmoLorem->Text().Data());
    EXPECT_EQ(View(Form->mmoTemp)->Host().Text().Data(), Form->mmoLorem->Text().Data());
    EXPECT_EQ(Display->Host().TopOffset(), 0);
    EXPECT_EQ(Display->verticalScrollBar()->value(), 0);
    EXPECT_GT(Display->verticalScrollBar()->maximum(), 10000000 - 20000);

    Display->setFocus();
    QTest::keyClick(Display, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Display->Host().VisibleEnd(), 10000000);
    EXPECT_EQ(Display->verticalScrollBar()->value(), Display->verticalScrollBar()->maximum());
    // A new text starts at the top again.
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    EXPECT_EQ(Display->Host().TopOffset(), 0);
}

TEST_F(MemoTest, TheAboutTextIsShownLineByLine) {
    TMemoView* About = View(Form->Memo1);
    const std::string_view Text = Form->Memo1->Text().View();
    QList<qsizetype> Starts{0};
    for (std::size_t At = Text.find('\n'); At + 1 < Text.size(); At = Text.find('\n', At + 1))
        Starts.push_back(qsizetype(At + 1));
    About->resize(2000, About->height()); // wide enough that no line wraps
    // Only as many line starts as the text has are compared, so further starts the view may report
    // after them don't count.
    EXPECT_EQ(LineStarts(*About).mid(0, Starts.size()), Starts);
    EXPECT_FALSE(About->isEnabled());
    EXPECT_EQ(About->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(View(Form->mmoLorem)->frameShape(), QFrame::StyledPanel);
}

} // namespace
