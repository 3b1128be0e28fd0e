/*
 * Tests TMemoView as a widget of its own, without the program's form. The first fixture shows one
 * view and checks wrapping, shared text, scrolling, memory use and accessibility through its host
 * and its Qt scroll bars. Separate tests put views inside a parent that records the events they
 * pass on, or grab them as images to check colours and the caret. The last class implements the
 * TMemoDriver operations with real Qt events, so that the scenarios shared with the other widget
 * set run against this view too.
 */
#include "Clipboard.h"
#include "MemoCases.h"
#include "Proc.h"
#include "MemoViewGeometry.h"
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
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// N bytes of the source text repeated, ending in a period, as the generator makes them.
String FillBytes(qsizetype N) {
    return String::Build(std::size_t(N), [N](char* Out) {
        // Copies the source text in whole pieces and cuts the last one to fit. With a source of
        // 300 bytes and N = 700, the pieces would be 300, 300 and 100.
        for (qsizetype Done = 0; Done < N;) {
            const qsizetype Chunk = std::min<qsizetype>(N - Done, qsizetype(SourceText.size()));
            std::memcpy(Out + Done, SourceText.data(), std::size_t(Chunk));
            Done += Chunk;
        }
        // The period replaces the last byte copied, so the length stays N. N must be at least 1
        // for that byte to exist.
        Out[N - 1] = '.';
    });
}

// A String's characters, to look at with Qt's byte array functions (not to keep).
QByteArray Bytes(const String& Text) {
    return QByteArray::fromRawData(Text.Data(), qsizetype(Text.Length()));
}

// The clipboard's plain text as bytes, or an empty array when there is no mime data. Callers also
// compare its constData() with a text's own pointer to find out whether the text was shared or
// copied.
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
        // The user's copy as the program answers it (TMemo::CopyToClipboard): the selection to
        // the clipboard, unless it is empty.
        View->CopyRequested = [this] {
            if (const String Part = View->Host().SelText(); !Part.IsEmpty())
                SetClipboardText(Part);
        };
        View->resize(320, 240);
        View->show();
        // A failure here ends SetUp and keeps the test body from running, as gtest does after a
        // fatal failure in SetUp. The tests measure lines and pixels, which need a window that is
        // really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
    }

    // FText only points into FString's characters, so FString has to be assigned first and kept
    // for as long as FText is used. A test that calls the host's SetText directly leaves both of
    // them as they were.
    void SetText(const String& Text) {
        FString = Text;
        FText = Bytes(FString);
        View->Host().SetText(FString);
    }

    // The line that starts at Start, as shown: up to the next line start.
    QByteArray LineAt(const QList<qsizetype>& Starts, int I) const {
        const qsizetype End = I + 1 < Starts.size() ? Starts[I + 1] : View->Host().VisibleEnd();
        return FText.mid(Starts[I], End - Starts[I]);
    }

    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QTest::keyClick(View.get(), K, Mods);
    }

    std::unique_ptr<TMemoView> View;
    String FString;
    QByteArray FText; // FString's characters
};

// Wrapping.

TEST_F(MemoViewTest, WithoutWrapLinesRunPastTheEdge) {
    View->Host().SetWordWrap(false);
    SetText(FillBytes(2000) + "\nsecond line");
    // The first line is 2000 bytes and its newline is at offset 2000, so the second line starts at
    // 2001.
    EXPECT_EQ(LineStarts(*View), (QList<qsizetype>{0, 2001}));
    EXPECT_GT(View->horizontalScrollBar()->maximum(), 1000);
    View->Host().SetWordWrap(true);
    EXPECT_GT(LineStarts(*View).size(), 2);
    // Wrapped lines end at the view's edge, which leaves nothing to scroll sideways.
    EXPECT_EQ(View->horizontalScrollBar()->maximum(), 0);
}

// Selection and copy.

TEST_F(MemoViewTest, SharesTheTextAndTheWholeSelection) {
    const String Text = FillBytes(100000);
    View->Host().SetText(Text);
    EXPECT_EQ(View->Host().Text().Data(), Text.Data());
    View->Host().SelectAll();
    EXPECT_EQ(View->Host().SelStart(), 0);
    EXPECT_EQ(View->Host().SelLength(), qsizetype(Text.Length()));
    EXPECT_EQ(View->Host().SelText().Data(), Text.Data());
    Key(Qt::Key_C, Qt::ControlModifier);
    // The whole path from the host's selection through CopyRequested to the clipboard hands on the
    // same buffer, because the pointers are equal and not just the characters.
    EXPECT_EQ(ClipboardBytes().constData(), Text.Data());
}

// A part of the text on the clipboard is the text's own bytes, and stays there when the view
// moves on to another text.
TEST_F(MemoViewTest, SharesAPartOfTheTextAndKeepsItAlive) {
    SetText(FillBytes(100000));
    View->Host().Select(12, 50000);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardBytes().constData(), FText.constData() + 12);
    // A mid() that takes less than the whole array makes its own copy, so Part stays valid when
    // SetText below replaces FString and with it the characters FText points to.
    const QByteArray Part = FText.mid(12, 50000);
    SetText(FillBytes(10));
    FillBytes(100000); // memory that would reuse the old text's
    EXPECT_EQ(ClipboardBytes(), Part);
}

TEST_F(MemoViewTest, SetTextClearsTheSelectionAndGoesToTheTop) {
    SetText(FillBytes(1000000));
    // Moves both the scroll position and the selection away from zero first, so that the checks
    // below can only pass if SetText resets them.
    View->Host().ScrollToEnd();
    View->Host().SelectAll();
    SetText(FillBytes(500000));
    EXPECT_EQ(View->Host().SelLength(), 0);
    EXPECT_EQ(View->Host().SelStart(), 0);
    EXPECT_EQ(View->Host().TopOffset(), 0);
    EXPECT_EQ(View->verticalScrollBar()->value(), 0);
}

// Scrolling.

TEST_F(MemoViewTest, ScrollBarSpansTheWholeText) {
    SetText(FillBytes(10000000));
    QScrollBar* Bar = View->verticalScrollBar();
    // The bar counts in bytes of text. Its maximum is the top offset of the last screenful, so it
    // stays below the text's length, but by less than 20000 bytes.
    EXPECT_GT(Bar->maximum(), 10000000 - 20000);
    EXPECT_LT(Bar->maximum(), 10000000);
    // Dragging the thumb halfway shows the middle of the text.
    Bar->setSliderDown(true);
    Bar->setSliderPosition(Bar->maximum() / 2);
    const qsizetype Top = View->Host().TopOffset();
    // A thumb position can fall inside a line. The view then starts at the beginning of a line at
    // or a little before it, so the top may be less than the position asked for but not more.
    EXPECT_LE(Top, Bar->maximum() / 2);
    EXPECT_GT(Top, Bar->maximum() / 2 - 1000);
    // The byte before the top line is a space, which shows that the top is a place where the text
    // wraps and not the middle of a word.
    EXPECT_EQ(FText[Top - 1], ' ');
    Bar->setSliderDown(false);
    // During the drag the thumb stays where it was put; once it is released, the bar takes the
    // offset of the line that is really on top.
    EXPECT_EQ(Bar->value(), Top);
    View->Host().ScrollLines(1);
    EXPECT_EQ(Bar->value(), View->Host().TopOffset());
}

TEST_F(MemoViewTest, ScrollingUpFromTheMiddleIsSteady) {
    SetText(FillBytes(3000000));
    View->Host().ScrollToOffset(1500000);
    QList<qsizetype> Previous = LineStarts(*View);
    for (int I = 0; I < 2000; ++I) {
        View->Host().ScrollLines(-1);
        const QList<qsizetype> Now = LineStarts(*View);
        ASSERT_LT(Now[0], Previous[0]);
        // The view moves by exactly one line: what was on top becomes the second line.
        ASSERT_EQ(Now.mid(1), Previous.mid(0, Now.size() - 1)) << "step " << I;
        // Bounds the length of the line that came into view, so a step can't pass by jumping back
        // over a long stretch of text.
        ASSERT_LT(Previous[0] - Now[0], 200);
        Previous = Now;
    }
}

// Size.

std::size_t ResidentBytes() {
    return std::size_t(ProcBytes(0, "status", "VmRSS"));
}

// The peak since the last reset, where the kernel lets us reset it; otherwise the current size.
std::size_t PeakBytes() {
    const double Peak = ProcBytes(0, "status", "VmHWM");
    return Peak > 0 ? std::size_t(Peak) : ResidentBytes();
}

TEST_F(MemoViewTest, AGigabyteTextCostsAlmostNoExtraMemory) {
    const String Text = FillBytes(1000000000);
    const bool CanResetPeak = ResetPeakMemory(0);
    // Measured after Text has been filled, so its own gigabyte is in both figures and only what
    // the view adds makes a difference. Without a peak reset the current size is used, and memory
    // that was taken and given back in between goes unnoticed.
    const std::size_t Before = CanResetPeak ? PeakBytes() : ResidentBytes();
    View->Host().SetText(Text);
    // repaint() draws at once, while update() would only queue the work, so the cost of layout and
    // painting falls between the two measurements.
    View->viewport()->repaint();
    View->Host().ScrollToEnd();
    View->viewport()->repaint();
    EXPECT_EQ(View->Host().VisibleEnd(), qsizetype(Text.Length()));
    QScrollBar* Bar = View->verticalScrollBar();
    Bar->setSliderDown(true);
    Bar->setSliderPosition(Bar->maximum() / 2);
    Bar->setSliderDown(false);
    View->viewport()->repaint();
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageUp);
    View->Host().SelectAll();
    Key(Qt::Key_C, Qt::ControlModifier);
    View->viewport()->repaint();
    EXPECT_EQ(ClipboardBytes().constData(), Text.Data());
    const std::size_t After = CanResetPeak ? PeakBytes() : ResidentBytes();
    // 64 MiB is about 67 million bytes, while one copy of the text would add 1000 million. The
    // limit leaves room for fonts and images but not for a copy, nor for a table with even one
    // byte for every ten of the text.
    EXPECT_LT(After, Before + 64 * 1024 * 1024) << "before " << Before << ", after " << After;
    // The clipboard outlives the test and shares the text's buffer, so it is emptied here to let
    // go of the gigabyte.
    ClearClipboard();
}

// Keys, mouse, looks.

class KeyWatcher : public QWidget {
public:
    QList<int> Keys;
    int Clicks = 0;

protected:
    // Qt offers a key or mouse press that a child ignores to the child's parent. What is recorded
    // here is therefore what the view inside did not take for itself.
    void keyPressEvent(QKeyEvent* Event) override { Keys.push_back(Event->key()); }
    void mousePressEvent(QMouseEvent*) override { ++Clicks; }
};

// Tab is taken by the focus chain before any widget sees it; see TabMovesOnToTheNextControl
// (MemoCases.h).
class MemoViewIgnoredKey : public testing::TestWithParam<Qt::Key> {};

TEST_P(MemoViewIgnoredKey, GoesOnToTheParent) {
    KeyWatcher Parent;
    // The parent owns the view and deletes it when the test ends.
    auto* View = new TMemoView(&Parent);
    View->Host().SetText("some text");
    // Sent straight to the view, so neither window has to be shown or have the focus. There are no
    // modifiers: a plain A has to go to the parent, although the view handles Ctrl+A.
    QKeyEvent Press(QEvent::KeyPress, GetParam(), Qt::NoModifier);
    QApplication::sendEvent(View, &Press);
    EXPECT_EQ(Parent.Keys, QList<int>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Keys, MemoViewIgnoredKey,
                         testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_A,
                                         Qt::Key_F5));

TEST(MemoViewDisabled, ClicksReachTheParent) {
    KeyWatcher Parent;
    Parent.resize(300, 200);
    auto* View = new TMemoView(&Parent);
    View->setGeometry(10, 10, 200, 100);
    View->Host().SetText("disabled text");
    View->setEnabled(false);
    Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Parent.Clicks, 1);
    View->setEnabled(true);
    // The count stays at 1 because an enabled view keeps the click; the first click got through
    // only because the view was disabled.
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Parent.Clicks, 1);
}

// A state of the view and the colour its text must have in that state.
struct ColourCase {
    bool Enabled;
    QColor Text;
};

class MemoViewColours : public testing::TestWithParam<ColourCase> {};

TEST_P(MemoViewColours, DrawsWithThePalette) {
    TMemoView View;
    QPalette Pal = View.palette();
    // Each state gets its own text colour, so drawing with the wrong palette group shows up as the
    // wrong colour. Active and Inactive are both red because an enabled view may be drawn in
    // either group, depending on whether its window is active.
    Pal.setColor(QPalette::Active, QPalette::Text, Qt::red);
    Pal.setColor(QPalette::Inactive, QPalette::Text, Qt::red);
    Pal.setColor(QPalette::Disabled, QPalette::Text, Qt::green);
    Pal.setColor(QPalette::All, QPalette::Button, Qt::blue);
    View.setPalette(Pal);
    View.setBackgroundRole(QPalette::Button);
    View.setFrameShape(QFrame::NoFrame);
    View.resize(200, 100);
    View.Host().SetText("MMMM WWWW");
    View.setEnabled(GetParam().Enabled);
    const QImage Image = View.grab().toImage();
    // This corner is away from the short text and there is no frame, so it shows the plain
    // background. Blue means that the view follows its background role and does not use the
    // palette's usual Base colour.
    EXPECT_EQ(QColor(Image.pixel(Image.width() - 2, Image.height() - 2)), QColor(Qt::blue));
    bool Found = false, Wrong = false;
    const QColor Other = GetParam().Enabled ? QColor(Qt::green) : QColor(Qt::red);
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 100; ++X) {
            // Only exact matches count. The blended pixels at the edges of smoothed letters match
            // neither colour and are passed over.
            const QColor C(Image.pixel(X, Y));
            Found = Found || C == GetParam().Text;
            Wrong = Wrong || C == Other;
        }
    EXPECT_TRUE(Found);
    EXPECT_FALSE(Wrong);
}

INSTANTIATE_TEST_SUITE_P(States, MemoViewColours,
                         testing::Values(ColourCase{true, Qt::red}, ColourCase{false, Qt::green}));

TEST_F(MemoViewTest, TellsScreenReadersWhatIsOnScreen) {
    View->setAccessibleName("Copy Buffer");
    SetText(FillBytes(1000000));
    View->Host().ScrollToOffset(500000);
    QAccessibleInterface* Access = QAccessible::queryAccessibleInterface(View.get());
    ASSERT_NE(Access, nullptr);
    EXPECT_EQ(Access->role(), QAccessible::EditableText);
    EXPECT_EQ(Access->text(QAccessible::Name), QStringLiteral("Copy Buffer"));
    EXPECT_TRUE(Access->state().readOnly);
    QAccessibleTextInterface* Text = Access->textInterface();
    ASSERT_NE(Text, nullptr);
    const qsizetype Top = View->Host().TopOffset();
    // Screen readers are given only the part on screen, counted from the top line: character 0 is
    // the byte at Top. Selecting from 2 to 7 below therefore becomes a start of Top + 2 and a
    // length of 5 in the host.
    ASSERT_EQ(Text->characterCount(), View->Host().VisibleEnd() - Top);
    EXPECT_EQ(Text->text(0, 20), QString::fromLatin1(FText.mid(Top, 20)));
    Text->setSelection(0, 2, 7);
    EXPECT_EQ(View->Host().SelStart(), Top + 2);
    EXPECT_EQ(View->Host().SelLength(), 5);
}

struct CaretCase {
    const char* Name;
    const char* Text;
    TMemoPos At;
    friend void PrintTo(const CaretCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

// Takes the parameter from WithParamInterface because MemoViewTest is already a testing::Test;
// TestWithParam would bring in a second one.
class MemoViewCaret : public MemoViewTest, public testing::WithParamInterface<CaretCase> {};

// The focused memo shows its caret where it was put, read-only or not, inverting what lies
// under it: the background, and a character's stroke where one is there.
TEST_P(MemoViewCaret, ShowsInvertedWhereItWasPutReadOnlyOrNot) {
    SetText(GetParam().Text);
    View->activateWindow();
    const QRect Caret = OffsetRect(*View, GetParam().At);
    for (const bool ReadOnly : {true, false}) {
        SCOPED_TRACE(ReadOnly ? "read-only" : "not read-only");
        View->Host().SetReadOnly(ReadOnly);
        // The picture without focus shows what lies under the caret, and the one taken after focus
        // returns is compared with it. Both are taken anew for each read-only state.
        View->clearFocus();
        const QImage Off = View->viewport()->grab().toImage();
        View->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return View->hasFocus(); }));
        // A selection of length 0 only places the caret, so no highlight changes the pixels being
        // compared.
        View->Host().Select(GetParam().At, 0);
        const QImage On = View->viewport()->grab().toImage();
        for (int Y = Caret.top(); Y <= Caret.bottom(); ++Y) {
            const QRgb Under = Off.pixel(Caret.left(), Y);
            // Each channel must be 255 minus what it was: a white background (255, 255, 255) turns
            // black, and a black stroke turns white. Only the leftmost pixel column of the
            // character's cell is checked, over its full height.
            EXPECT_EQ(QColor(On.pixel(Caret.left(), Y)),
                      QColor(255 - qRed(Under), 255 - qGreen(Under), 255 - qBlue(Under)))
                << Y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Places, MemoViewCaret,
                         testing::Values(CaretCase{"BeforeAW", "MMMM WWWW", 5},
                                         CaretCase{"OnTheFirstLetter", "Lorem ipsum", 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The scenarios of both widget sets (MemoCases.h)

// The view driven as the user drives it: keys and the mouse through QTest, the bars by their
// actions, the clipboard through Qt's.
class MemoViewDriver : public MemoViewTest, public TMemoDriver {
public:
    void SetUp() override {
        MemoViewTest::SetUp();
        // The base SetUp has to run first, since it creates View. The two highlight colours are
        // unlike the usual text and background, so the pixel counts further down can tell them
        // apart by exact match.
        QPalette Pal = View->palette();
        Pal.setColor(QPalette::Highlight, Qt::darkBlue);
        Pal.setColor(QPalette::HighlightedText, Qt::yellow);
        View->setPalette(Pal);
        View->Clicked = [this] { ++FClicks; };
    }

    // Goes through the fixture's SetText so that FText points at the text shown, which
    // ExpectClipboardShares relies on.
    void SetText(const String& Text) override { MemoViewTest::SetText(Text); }
    void SetWordWrap(bool Value) override { View->Host().SetWordWrap(Value); }
    void Select(TMemoPos Start, TMemoPos Length) override { View->Host().Select(Start, Length); }
    TMemoPos SelStart() const override { return View->Host().SelStart(); }
    TMemoPos SelLength() const override { return View->Host().SelLength(); }
    TMemoPos CaretPos() const override { return View->Host().CaretPos(); }
    String SelText() const override { return View->Host().SelText(); }
    TMemoPos TopOffset() const override { return View->Host().TopOffset(); }
    std::vector<TMemoPos> VisibleLineStarts() const override {
        const QList<qsizetype> Starts = LineStarts(*View);
        return {Starts.begin(), Starts.end()};
    }
    TMemoPos VisibleEnd() const override { return View->Host().VisibleEnd(); }
    int VisibleLineCount() const override { return View->Host().VisibleLineCount(); }

    void Keys(std::string_view Strokes) override {
        static const std::pair<std::string_view, Qt::Key> Names[] = {
            {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},  {"Up", Qt::Key_Up},
            {"Down", Qt::Key_Down},     {"Home", Qt::Key_Home},    {"End", Qt::Key_End},
            {"Insert", Qt::Key_Insert}, {"Prior", Qt::Key_PageUp}, {"Next", Qt::Key_PageDown},
            {"Tab", Qt::Key_Tab},       {"a", Qt::Key_A},          {"c", Qt::Key_C}};
        for (const MemoStroke& Stroke : MemoStrokes(Strokes))
            Key(MemoKeyCode(Names, Stroke.Key),
                (Stroke.Shift ? Qt::ShiftModifier : Qt::NoModifier) |
                    (Stroke.Ctrl ? Qt::ControlModifier : Qt::NoModifier));
    }
    void MenuCommand(char Letter) override {
        const QString Prefix =
            Letter == 'c' ? QStringLiteral("&Copy") : QStringLiteral("Select &All");
        bool Triggered = false;
        QTimer Finder;
        // An open menu runs its own event loop, so the code after sendEvent can't reach it; this
        // timer does. It fires every 10 ms and does nothing until a popup is up. The menu is
        // closed even when no entry matched, so a missing or disabled entry ends in a failed check
        // and not in a test that hangs.
        QObject::connect(&Finder, &QTimer::timeout, [&] {
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!Menu)
                return;
            for (QAction* Action : Menu->actions())
                if (Action->text().startsWith(Prefix) && Action->isEnabled()) {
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
    void Drag(TMemoPos From, TMemoPos Over, TMemoPos To) override {
        QWidget* Port = View->viewport();
        QTest::mousePress(Port, Qt::LeftButton, {}, OffsetRect(*View, From).center());
        // The mouse passes Over before it reaches To, so a drag can go too far and come back: with
        // From 5, Over 40 and To 20, the selection has to shrink again. The positions are looked
        // up anew at each step, in case the text has scrolled.
        for (const TMemoPos At : {Over, To}) {
            const QPoint P = OffsetRect(*View, At).center();
            // A move has no button of its own, but the left one is given as held down, which is
            // what makes it a drag.
            QMouseEvent Move(QEvent::MouseMove, P, Port->mapToGlobal(P), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Port, &Move);
        }
        QTest::mouseRelease(Port, Qt::LeftButton, {}, OffsetRect(*View, To).center());
    }
    void Click(TMemoPos At, bool Shift) override {
        QTest::mouseClick(View->viewport(), Qt::LeftButton,
                          Shift ? Qt::ShiftModifier : Qt::NoModifier,
                          OffsetRect(*View, At).center());
    }
    void DoubleClick(TMemoPos At) override {
        QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, OffsetRect(*View, At).center());
    }
    int Clicks() const override { return FClicks; }
    void Move(TMemoMove How, int Direction) override {
        QScrollBar* Bar = View->verticalScrollBar();
        switch (How) {
        case TMemoMove::Lines:
            View->Host().ScrollLines(Direction);
            break;
        case TMemoMove::Pages:
            View->Host().ScrollPages(Direction);
            break;
        case TMemoMove::PageKeys:
            Key(Direction > 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
            break;
        case TMemoMove::BarLines:
            Bar->triggerAction(Direction > 0 ? QAbstractSlider::SliderSingleStepAdd
                                             : QAbstractSlider::SliderSingleStepSub);
            break;
        case TMemoMove::BarPages:
            Bar->triggerAction(Direction > 0 ? QAbstractSlider::SliderPageStepAdd
                                             : QAbstractSlider::SliderPageStepSub);
            break;
        case TMemoMove::Wheel:
            // Qt counts 120 for one notch and gives turns towards the user, which scroll down, as
            // negative. A positive Direction means down here, hence the minus sign.
            Wheel(-120 * Direction);
            break;
        case TMemoMove::WheelThirds: // three turns make a notch
            // Three turns of 40 add up to the 120 of a full notch, so the view has to collect
            // parts of a notch and not drop them.
            for (int Third = 0; Third < 3; ++Third)
                Wheel(-40 * Direction);
            break;
        }
    }
    void ToEnd(TMemoToEnd How) override {
        switch (How) {
        case TMemoToEnd::CtrlEnd:
            Key(Qt::Key_End, Qt::ControlModifier);
            break;
        case TMemoToEnd::BarBottom:
            View->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        case TMemoToEnd::ThumbDragged:
            DragThumb(1.05); // a little past the end of the track
            break;
        }
    }
    void DragThumb(double Fraction) override {
        QScrollBar* Bar = View->verticalScrollBar();
        Bar->setSliderDown(true);
        // The limit is applied while the value is still a double, so a Fraction above 1 can't
        // overflow the int. With a maximum of 1000, 1.05 gives 1050, which is cut to 1000.
        Bar->setSliderPosition(int(std::min(Bar->maximum() * Fraction, double(Bar->maximum()))));
        Bar->setSliderDown(false);
    }
    void BarToTop() override {
        View->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    }
    TBar VerticalBar() const override {
        return {View->verticalScrollBar()->value(), View->verticalScrollBar()->maximum()};
    }
    // Uses a window of its own with two views, so that Tab has somewhere to go. The window must be
    // active, because hasFocus() is false for widgets in an inactive one. The layout gives both
    // views to Window, which deletes them.
    bool TabMovesOn() override {
        QWidget Window;
        auto* Layout = new QVBoxLayout(&Window);
        auto* First = new TMemoView;
        auto* Next = new TMemoView;
        Layout->addWidget(First);
        Layout->addWidget(Next);
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        First->setFocus();
        EXPECT_TRUE(First->hasFocus());
        QTest::keyClick(First, Qt::Key_Tab);
        return Next->hasFocus();
    }

    std::string Clipboard() override { return ClipboardBytes().toStdString(); }
    void SetClipboard(const std::string& Text) override {
        QGuiApplication::clipboard()->setText(QString::fromStdString(Text));
    }
    // Compares addresses: the clipboard's bytes must begin From bytes into the buffer of the text
    // last set through SetText.
    void ExpectClipboardShares(TMemoPos From) override {
        EXPECT_EQ(ClipboardBytes().constData(), FText.constData() + From) << "the text was copied";
    }

    double TextWidth(std::string_view Chars) override {
        // Without shaping and kerning, a character's width does not depend on its neighbours, so
        // the width of a string is the sum of its characters' widths.
        QFont Font = View->font();
        Font.setStyleStrategy(QFont::PreferNoShaping);
        Font.setKerning(false);
        return QFontMetricsF(Font).horizontalAdvance(
            QString::fromLatin1(Chars.data(), qsizetype(Chars.size())));
    }
    double WrapRoom() override { return View->Host().WrapWidth(); }
    int HighlightPixels(TMemoPos Offset) override { return Pixels(Offset, Qt::darkBlue); }
    int HighlightedTextPixels(TMemoPos Offset) override { return Pixels(Offset, Qt::yellow); }

private:
    void Wheel(int Delta) {
        const QPoint At(50, 50);
        QWheelEvent Event(At, View->viewport()->mapToGlobal(At), {}, {0, Delta}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View->viewport(), &Event);
    }
    int Pixels(TMemoPos Offset, QColor Colour) {
        const QImage Image = View->viewport()->grab().toImage();
        // An offset that is not on screen has an empty rectangle, so the loops don't run and the
        // count is 0. Cutting the cell to the image keeps pixel() within bounds for a character
        // that is partly outside.
        const QRect Cell = OffsetRect(*View, Offset).intersected(Image.rect());
        int Count = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, so both
        // loops include them.
        for (int Y = Cell.top(); Y <= Cell.bottom(); ++Y)
            for (int X = Cell.left(); X <= Cell.right(); ++X)
                Count += QColor(Image.pixel(X, Y)) == Colour;
        return Count;
    }

    int FClicks = 0;
};

LOREM_MEMO_CASES(MemoView, MemoViewDriver);

} // namespace
