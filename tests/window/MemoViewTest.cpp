#include "MemoView.h"
#include "SourceText.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// N bytes of the source text repeated, ending in a period, as the generator makes them.
String FillBytes(qsizetype N) {
    return String::Build(std::size_t(N), [N](char* Out) {
        for (qsizetype Done = 0; Done < N;) {
            const qsizetype Chunk = std::min<qsizetype>(N - Done, qsizetype(SourceText.size()));
            std::memcpy(Out + Done, SourceText.data(), std::size_t(Chunk));
            Done += Chunk;
        }
        Out[N - 1] = '.';
    });
}

// A String's characters, to look at with Qt's byte array functions (not to keep).
QByteArray Bytes(const String& Text) {
    return QByteArray::fromRawData(Text.Data(), qsizetype(Text.Length()));
}

QByteArray ClipboardBytes() {
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    return Data ? Data->data(QStringLiteral("text/plain")) : QByteArray();
}

void ClearClipboard() {
    QGuiApplication::clipboard()->clear();
}

class MemoViewTest : public testing::Test {
protected:
    void SetUp() override {
        View = std::make_unique<TMemoView>();
        View->resize(320, 240);
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
    }

    void SetText(const String& Text) {
        FString = Text;
        FText = Bytes(FString);
        View->SetText(FString);
    }

    // The line that starts at Start, as shown: up to the next line start.
    QByteArray LineAt(const QList<qsizetype>& Starts, int I) const {
        const qsizetype End = I + 1 < Starts.size() ? Starts[I + 1] : View->VisibleEnd();
        return FText.mid(Starts[I], End - Starts[I]);
    }

    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QTest::keyClick(View.get(), K, Mods);
    }

    std::unique_ptr<TMemoView> View;
    String FString;
    QByteArray FText; // FString's characters
};

// --- Wrapping ---------------------------------------------------------------------------------

TEST_F(MemoViewTest, WrapsAtWordBoundariesToTheWidth) {
    SetText(FillBytes(3000));
    QFont Font = View->font();
    Font.setStyleStrategy(QFont::PreferNoShaping);
    Font.setKerning(false);
    const QFontMetricsF Metrics(Font);
    const QList<qsizetype> Starts = View->VisibleLineStarts();
    ASSERT_GE(Starts.size(), 5);
    EXPECT_EQ(Starts[0], 0);
    for (int I = 0; I + 1 < Starts.size(); ++I) {
        const qsizetype Start = Starts[I + 1];
        // Every line but the first begins a word.
        EXPECT_EQ(FText[Start - 1], ' ') << "line " << I + 1;
        EXPECT_NE(FText[Start], ' ') << "line " << I + 1;
        const QByteArray Line = LineAt(Starts, I);
        const QString Shown = QString::fromLatin1(Line).trimmed();
        EXPECT_LE(Metrics.horizontalAdvance(Shown), View->WrapWidth()) << Line.constData();
        // And no more would fit: the next word goes over the edge.
        const qsizetype NextEnd = FText.indexOf(' ', Start);
        const QString WithNext = QString::fromLatin1(FText.mid(Starts[I], NextEnd - Starts[I]));
        EXPECT_GT(Metrics.horizontalAdvance(WithNext), View->WrapWidth()) << Line.constData();
    }
}

TEST_F(MemoViewTest, BreaksAWordLongerThanTheLineAnywhere) {
    SetText(String(std::string(500, 'x') + " y"));
    const QList<qsizetype> Starts = View->VisibleLineStarts();
    ASSERT_GE(Starts.size(), 3);
    const qsizetype PerLine = Starts[1];
    EXPECT_GT(PerLine, 10);
    for (int I = 1; I + 1 < Starts.size() && Starts[I + 1] <= 500; ++I)
        EXPECT_EQ(Starts[I + 1] - Starts[I], PerLine);
}

struct BreakCase {
    const char* Text;
    QList<qsizetype> Starts;
};

class MemoViewBreaks : public MemoViewTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(MemoViewBreaks, StartsALineAfterEachBreak) {
    SetText(GetParam().Text);
    EXPECT_EQ(View->VisibleLineStarts(), GetParam().Starts);
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoViewBreaks,
                         testing::Values(BreakCase{"", {0}}, BreakCase{"one", {0}},
                                         BreakCase{"one\r\ntwo\nthree\rfour", {0, 5, 9, 15}},
                                         BreakCase{"a\n\nb", {0, 2, 3}},
                                         BreakCase{"end\r\n", {0, 5}}));

TEST_F(MemoViewTest, WithoutWrapLinesRunPastTheEdge) {
    View->SetWordWrap(false);
    SetText(FillBytes(2000) + "\nsecond line");
    EXPECT_EQ(View->VisibleLineStarts(), (QList<qsizetype>{0, 2001}));
    EXPECT_GT(View->horizontalScrollBar()->maximum(), 1000);
    View->SetWordWrap(true);
    EXPECT_GT(View->VisibleLineStarts().size(), 2);
    EXPECT_EQ(View->horizontalScrollBar()->maximum(), 0);
}

// --- Selection and copy -----------------------------------------------------------------------

TEST_F(MemoViewTest, SharesTheTextAndTheWholeSelection) {
    const String Text = FillBytes(100000);
    View->SetText(Text);
    EXPECT_EQ(View->Text().Data(), Text.Data());
    View->SelectAll();
    EXPECT_EQ(View->SelStart(), 0);
    EXPECT_EQ(View->SelLength(), qsizetype(Text.Length()));
    EXPECT_EQ(View->SelText().Data(), Text.Data());
    View->CopyToClipboard();
    EXPECT_EQ(ClipboardBytes().constData(), Text.Data());
}

// A part of the text on the clipboard is the text's own bytes, and stays there when the view
// moves on to another text.
TEST_F(MemoViewTest, SharesAPartOfTheTextAndKeepsItAlive) {
    SetText(FillBytes(100000));
    View->Select(12, 50000);
    View->CopyToClipboard();
    EXPECT_EQ(ClipboardBytes().constData(), FText.constData() + 12);
    const QByteArray Part = FText.mid(12, 50000);
    SetText(FillBytes(10));
    FillBytes(100000); // memory that would reuse the old text's
    EXPECT_EQ(ClipboardBytes(), Part);
}

TEST_F(MemoViewTest, SetTextClearsTheSelectionAndGoesToTheTop) {
    SetText(FillBytes(1000000));
    View->ScrollToEnd();
    View->SelectAll();
    SetText(FillBytes(500000));
    EXPECT_EQ(View->SelLength(), 0);
    EXPECT_EQ(View->SelStart(), 0);
    EXPECT_EQ(View->TopOffset(), 0);
    EXPECT_EQ(View->verticalScrollBar()->value(), 0);
}

enum class CopyWay { CtrlC, CtrlInsert, Menu };

class MemoViewCopy : public MemoViewTest, public testing::WithParamInterface<CopyWay> {
protected:
    void CopyFromMenu() {
        bool Triggered = false;
        QTimer Finder;
        QObject::connect(&Finder, &QTimer::timeout, [&] {
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!Menu)
                return;
            for (QAction* Action : Menu->actions())
                if (Action->text().startsWith(QLatin1String("&Copy")) && Action->isEnabled()) {
                    Action->trigger();
                    Triggered = true;
                }
            Menu->close();
        });
        Finder.start(10);
        const QPoint At(20, 10);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, At, View->viewport()->mapToGlobal(At));
        QApplication::sendEvent(View->viewport(), &Event);
        EXPECT_TRUE(Triggered);
    }
};

TEST_P(MemoViewCopy, PutsExactlyTheSelectionOnTheClipboard) {
    SetText(FillBytes(5000));
    View->Select(6, 5);
    ClearClipboard();
    switch (GetParam()) {
    case CopyWay::CtrlC:
        Key(Qt::Key_C, Qt::ControlModifier);
        break;
    case CopyWay::CtrlInsert:
        Key(Qt::Key_Insert, Qt::ControlModifier);
        break;
    case CopyWay::Menu:
        CopyFromMenu();
        break;
    }
    EXPECT_EQ(ClipboardBytes(), QByteArray("ipsum"));
    EXPECT_EQ(ClipboardBytes().constData(), FText.constData() + 6) << "the selection was copied";
    // Copying selects nothing else and leaves the text alone.
    EXPECT_EQ(View->SelStart(), 6);
    EXPECT_EQ(View->SelLength(), 5);
}

INSTANTIATE_TEST_SUITE_P(Ways, MemoViewCopy,
                         testing::Values(CopyWay::CtrlC, CopyWay::CtrlInsert, CopyWay::Menu));

TEST_F(MemoViewTest, CtrlASelectsAll) {
    SetText(FillBytes(5000));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(View->SelStart(), 0);
    EXPECT_EQ(View->SelLength(), 5000);
}

TEST_F(MemoViewTest, KeyboardMovesTheCaretAndShiftSelects) {
    SetText(FillBytes(5000));
    const QList<qsizetype> Starts = View->VisibleLineStarts();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    for (int I = 0; I < 4; ++I)
        Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(View->SelText(), "Lorem");
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(View->SelText(), "Lorem ipsum ");
    Key(Qt::Key_Down);
    EXPECT_EQ(View->SelLength(), 0);
    EXPECT_GE(View->CaretPos(), Starts[1]);
    EXPECT_LT(View->CaretPos(), Starts[2]);
    Key(Qt::Key_Home);
    EXPECT_EQ(View->CaretPos(), Starts[1]);
    Key(Qt::Key_End, Qt::ShiftModifier);
    // To the end of the line, without the space it was broken after.
    EXPECT_EQ(View->SelText().View(),
              FText.mid(Starts[1], Starts[2] - Starts[1] - 1).toStdString());
    Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(View->SelStart(), Starts[1]);
    EXPECT_EQ(View->SelStart() + View->SelLength(), FText.size());
    EXPECT_EQ(View->VisibleEnd(), FText.size());
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(View->CaretPos(), 0);
    EXPECT_EQ(View->SelLength(), 0);
    EXPECT_EQ(View->TopOffset(), 0);
}

TEST_F(MemoViewTest, MouseSelectsByDragShiftClickAndDoubleClick) {
    SetText(FillBytes(5000));
    QWidget* Port = View->viewport();
    const QList<qsizetype> Starts = View->VisibleLineStarts();
    const QPoint Start = View->OffsetRect(0).center();
    const QPoint End = View->OffsetRect(Starts[2] + 3).center();
    QTest::mousePress(Port, Qt::LeftButton, {}, Start);
    QMouseEvent Move(QEvent::MouseMove, End, Port->mapToGlobal(End), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Port, &Move);
    QTest::mouseRelease(Port, Qt::LeftButton, {}, End);
    EXPECT_EQ(View->SelStart(), 0);
    EXPECT_EQ(View->SelLength(), Starts[2] + 3);

    QTest::mouseClick(Port, Qt::LeftButton, {}, View->OffsetRect(Starts[1]).center());
    EXPECT_EQ(View->SelLength(), 0);
    EXPECT_EQ(View->CaretPos(), Starts[1]);
    QTest::mouseClick(Port, Qt::LeftButton, Qt::ShiftModifier,
                      View->OffsetRect(Starts[1] + 7).center());
    EXPECT_EQ(View->SelStart(), Starts[1]);
    EXPECT_EQ(View->SelLength(), 7);

    // "ipsum" is the second word of the text.
    QTest::mouseDClick(Port, Qt::LeftButton, {}, View->OffsetRect(8).center());
    EXPECT_EQ(View->SelText(), "ipsum");
}

// --- Scrolling --------------------------------------------------------------------------------

TEST_F(MemoViewTest, ScrollingToTheEndShowsTheLastCharacters) {
    SetText(FillBytes(1000000));
    QScrollBar* Bar = View->verticalScrollBar();
    Bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(View->VisibleEnd(), FText.size());
    EXPECT_EQ(Bar->value(), Bar->maximum());
    const QList<qsizetype> Starts = View->VisibleLineStarts();
    EXPECT_EQ(Starts.size(), View->VisibleLineCount());
    EXPECT_TRUE(LineAt(Starts, int(Starts.size()) - 1).endsWith('.'));
    // Further down goes nowhere.
    View->ScrollLines(1);
    EXPECT_EQ(View->VisibleLineStarts(), Starts);
    Bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(View->TopOffset(), 0);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(View->VisibleLineStarts(), Starts);
    EXPECT_EQ(View->CaretPos(), FText.size());
}

TEST_F(MemoViewTest, ScrollBarSpansTheWholeText) {
    SetText(FillBytes(10000000));
    QScrollBar* Bar = View->verticalScrollBar();
    EXPECT_GT(Bar->maximum(), 10000000 - 20000);
    EXPECT_LT(Bar->maximum(), 10000000);
    // Dragging the thumb halfway shows the middle of the text.
    Bar->setSliderDown(true);
    Bar->setSliderPosition(Bar->maximum() / 2);
    const qsizetype Top = View->TopOffset();
    EXPECT_LE(Top, Bar->maximum() / 2);
    EXPECT_GT(Top, Bar->maximum() / 2 - 1000);
    EXPECT_EQ(FText[Top - 1], ' ');
    Bar->setSliderDown(false);
    EXPECT_EQ(Bar->value(), Top);
    View->ScrollLines(1);
    EXPECT_EQ(Bar->value(), View->TopOffset());
}

// How the view is moved down and back up.
enum class Move { Line, Page, PageKeys, BarSteps, BarPages, Wheel };

struct ScrollCase {
    Move How;
    double Where; // where the view starts, as a fraction of the text
};

class MemoViewScroll : public MemoViewTest, public testing::WithParamInterface<ScrollCase> {
protected:
    void Go(int Direction) {
        QScrollBar* Bar = View->verticalScrollBar();
        switch (GetParam().How) {
        case Move::Line:
            View->ScrollLines(Direction);
            break;
        case Move::Page:
            View->ScrollPages(Direction);
            break;
        case Move::PageKeys:
            Key(Direction > 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
            break;
        case Move::BarSteps:
            Bar->triggerAction(Direction > 0 ? QAbstractSlider::SliderSingleStepAdd
                                             : QAbstractSlider::SliderSingleStepSub);
            break;
        case Move::BarPages:
            Bar->triggerAction(Direction > 0 ? QAbstractSlider::SliderPageStepAdd
                                             : QAbstractSlider::SliderPageStepSub);
            break;
        case Move::Wheel: {
            const QPoint At(50, 50);
            QWheelEvent Wheel(At, View->viewport()->mapToGlobal(At), {}, {0, -120 * Direction},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(View->viewport(), &Wheel);
            break;
        }
        }
    }
};

TEST_P(MemoViewScroll, DownThenUpComesBackToTheSameLines) {
    SetText(FillBytes(3000000));
    QScrollBar* Bar = View->verticalScrollBar();
    if (GetParam().Where > 0) {
        Bar->setSliderDown(true);
        Bar->setSliderPosition(int(Bar->maximum() * GetParam().Where));
        Bar->setSliderDown(false);
    }
    const QList<qsizetype> Before = View->VisibleLineStarts();
    Go(1);
    const QList<qsizetype> Down = View->VisibleLineStarts();
    EXPECT_GT(Down[0], Before[0]);
    Go(-1);
    EXPECT_EQ(View->VisibleLineStarts(), Before);
    // And the other way round, where the lines above have not been seen before.
    Go(-1);
    const QList<qsizetype> Up = View->VisibleLineStarts();
    if (Before[0] == 0) { // nothing above the top
        EXPECT_EQ(Up, Before);
        return;
    }
    EXPECT_LT(Up[0], Before[0]);
    Go(1);
    EXPECT_EQ(View->VisibleLineStarts(), Before);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MemoViewScroll,
    testing::Values(ScrollCase{Move::Line, 0}, ScrollCase{Move::Line, 0.5},
                    ScrollCase{Move::Page, 0}, ScrollCase{Move::Page, 0.5},
                    ScrollCase{Move::PageKeys, 0}, ScrollCase{Move::PageKeys, 0.37},
                    ScrollCase{Move::BarSteps, 0.5}, ScrollCase{Move::BarPages, 0.5},
                    ScrollCase{Move::BarPages, 0.99}, ScrollCase{Move::Wheel, 0.5}));

TEST_F(MemoViewTest, ScrollingUpFromTheMiddleIsSteady) {
    SetText(FillBytes(3000000));
    View->ScrollToOffset(1500000);
    QList<qsizetype> Previous = View->VisibleLineStarts();
    for (int I = 0; I < 2000; ++I) {
        View->ScrollLines(-1);
        const QList<qsizetype> Now = View->VisibleLineStarts();
        ASSERT_LT(Now[0], Previous[0]);
        // The view moves by exactly one line: what was on top becomes the second line.
        ASSERT_EQ(Now.mid(1), Previous.mid(0, Now.size() - 1)) << "step " << I;
        ASSERT_LT(Previous[0] - Now[0], 200);
        Previous = Now;
    }
}

// --- Size -------------------------------------------------------------------------------------

std::size_t ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    std::size_t Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * std::size_t(sysconf(_SC_PAGESIZE));
}

// The peak since the last reset, where the kernel lets us reset it; otherwise the current size.
std::size_t PeakBytes() {
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind("VmHWM:", 0) == 0)
            return std::stoull(Line.substr(6)) * 1024;
    return ResidentBytes();
}

bool ResetPeak() {
    std::ofstream Refs("/proc/self/clear_refs");
    Refs << "5";
    Refs.flush();
    return bool(Refs);
}

TEST_F(MemoViewTest, AGigabyteTextCostsAlmostNoExtraMemory) {
    const String Text = FillBytes(1000000000);
    const bool CanResetPeak = ResetPeak();
    const std::size_t Before = CanResetPeak ? PeakBytes() : ResidentBytes();
    View->SetText(Text);
    View->viewport()->repaint();
    View->ScrollToEnd();
    View->viewport()->repaint();
    EXPECT_EQ(View->VisibleEnd(), qsizetype(Text.Length()));
    QScrollBar* Bar = View->verticalScrollBar();
    Bar->setSliderDown(true);
    Bar->setSliderPosition(Bar->maximum() / 2);
    Bar->setSliderDown(false);
    View->viewport()->repaint();
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageUp);
    View->SelectAll();
    View->CopyToClipboard();
    View->viewport()->repaint();
    EXPECT_EQ(ClipboardBytes().constData(), Text.Data());
    const std::size_t After = CanResetPeak ? PeakBytes() : ResidentBytes();
    EXPECT_LT(After, Before + 64 * 1024 * 1024) << "before " << Before << ", after " << After;
    ClearClipboard();
}

// --- Keys, mouse, looks -----------------------------------------------------------------------

class KeyWatcher : public QWidget {
public:
    QList<int> Keys;
    int Clicks = 0;

protected:
    void keyPressEvent(QKeyEvent* Event) override { Keys.push_back(Event->key()); }
    void mousePressEvent(QMouseEvent*) override { ++Clicks; }
};

// Tab is taken by the focus chain before any widget sees it; see TabMovesOnToTheNextControl.
class MemoViewIgnoredKey : public testing::TestWithParam<Qt::Key> {};

TEST_P(MemoViewIgnoredKey, GoesOnToTheParent) {
    KeyWatcher Parent;
    auto* View = new TMemoView(&Parent);
    View->SetText("some text");
    QKeyEvent Press(QEvent::KeyPress, GetParam(), Qt::NoModifier);
    QApplication::sendEvent(View, &Press);
    EXPECT_EQ(Parent.Keys, QList<int>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Keys, MemoViewIgnoredKey,
                         testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_A,
                                         Qt::Key_F5));

TEST(MemoViewFocus, TabMovesOnToTheNextControl) {
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* View = new TMemoView;
    auto* Next = new TMemoView;
    Layout->addWidget(View);
    Layout->addWidget(Next);
    Window.show();
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    View->setFocus();
    ASSERT_TRUE(View->hasFocus());
    QTest::keyClick(View, Qt::Key_Tab);
    EXPECT_TRUE(Next->hasFocus());
}

TEST(MemoViewDisabled, ClicksReachTheParent) {
    KeyWatcher Parent;
    Parent.resize(300, 200);
    auto* View = new TMemoView(&Parent);
    View->setGeometry(10, 10, 200, 100);
    View->SetText("disabled text");
    View->setEnabled(false);
    Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Parent.Clicks, 1);
    View->setEnabled(true);
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Parent.Clicks, 1);
}

struct ColourCase {
    bool Enabled;
    QColor Text;
};

class MemoViewColours : public testing::TestWithParam<ColourCase> {};

TEST_P(MemoViewColours, DrawsWithThePalette) {
    TMemoView View;
    QPalette Pal = View.palette();
    Pal.setColor(QPalette::Active, QPalette::Text, Qt::red);
    Pal.setColor(QPalette::Inactive, QPalette::Text, Qt::red);
    Pal.setColor(QPalette::Disabled, QPalette::Text, Qt::green);
    Pal.setColor(QPalette::All, QPalette::Button, Qt::blue);
    View.setPalette(Pal);
    View.setBackgroundRole(QPalette::Button);
    View.setFrameShape(QFrame::NoFrame);
    View.resize(200, 100);
    View.SetText("MMMM WWWW");
    View.setEnabled(GetParam().Enabled);
    const QImage Image = View.grab().toImage();
    EXPECT_EQ(QColor(Image.pixel(Image.width() - 2, Image.height() - 2)), QColor(Qt::blue));
    bool Found = false, Wrong = false;
    const QColor Other = GetParam().Enabled ? QColor(Qt::green) : QColor(Qt::red);
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 100; ++X) {
            const QColor C(Image.pixel(X, Y));
            Found = Found || C == GetParam().Text;
            Wrong = Wrong || C == Other;
        }
    EXPECT_TRUE(Found);
    EXPECT_FALSE(Wrong);
}

INSTANTIATE_TEST_SUITE_P(States, MemoViewColours,
                         testing::Values(ColourCase{true, Qt::red}, ColourCase{false, Qt::green}));

TEST_F(MemoViewTest, ShowsTheSelectionHighlighted) {
    SetText("MMMM WWWW");
    QPalette Pal = View->palette();
    Pal.setColor(QPalette::Highlight, Qt::darkBlue);
    View->setPalette(Pal);
    const QRect Cell = View->OffsetRect(1);
    auto ColourAt = [&] {
        return QColor(View->viewport()->grab().toImage().pixel(Cell.left() + 1, Cell.bottom() - 1));
    };
    EXPECT_NE(ColourAt(), QColor(Qt::darkBlue));
    View->Select(0, 4);
    EXPECT_EQ(ColourAt(), QColor(Qt::darkBlue));
}

TEST_F(MemoViewTest, TellsScreenReadersWhatIsOnScreen) {
    View->setAccessibleName("Copy Buffer");
    SetText(FillBytes(1000000));
    View->ScrollToOffset(500000);
    QAccessibleInterface* Access = QAccessible::queryAccessibleInterface(View.get());
    ASSERT_NE(Access, nullptr);
    EXPECT_EQ(Access->role(), QAccessible::EditableText);
    EXPECT_EQ(Access->text(QAccessible::Name), QStringLiteral("Copy Buffer"));
    EXPECT_TRUE(Access->state().readOnly);
    QAccessibleTextInterface* Text = Access->textInterface();
    ASSERT_NE(Text, nullptr);
    const qsizetype Top = View->TopOffset();
    ASSERT_EQ(Text->characterCount(), View->VisibleEnd() - Top);
    EXPECT_EQ(Text->text(0, 20), QString::fromLatin1(FText.mid(Top, 20)));
    Text->setSelection(0, 2, 7);
    EXPECT_EQ(View->SelStart(), Top + 2);
    EXPECT_EQ(View->SelLength(), 5);
}

} // namespace
