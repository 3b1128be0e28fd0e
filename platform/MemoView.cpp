#include "MemoView.h"

#include "Clipboard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// How far back a safe place to start wrapping is looked for: far enough that the lines
// found from there have settled into the same breaks as the lines already known.
constexpr qsizetype BackBytes = 16 * 1024;
// A line never holds more than this many bytes, so laying out one line stays cheap even for
// long runs of spaces or, without word wrap, a text with no line breaks at all.
constexpr qsizetype MaxLineBytes = 32 * 1024;
// Lines kept around the top one; scrolling further than this lays them out again.
constexpr std::size_t KeepLines = 4096;
constexpr std::size_t MaxChainLines = 4 * KeepLines;
constexpr int LeftMargin = 2;
constexpr int TopMargin = 1;
// How many bytes a word is looked for when a double click or Ctrl+arrow needs one.
constexpr qsizetype MaxWordBytes = 64 * 1024;

inline char16_t DisplayChar(unsigned char C) {
    return C < 0x20 || (C >= 0x7f && C < 0xa0) ? u' ' : char16_t(C);
}

inline bool IsSpace(char C) {
    return C == ' ';
}

QString DisplayString(const char* Chars, qsizetype Length) {
    QString Result(Length, Qt::Uninitialized);
    QChar* Out = Result.data();
    for (qsizetype I = 0; I < Length; ++I)
        Out[I] = QChar(DisplayChar(static_cast<unsigned char>(Chars[I])));
    return Result;
}

// Screen readers see the lines on screen: offsets count from the first of them.
class TMemoViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoViewAccessible(TMemoView* View)
        : QAccessibleWidget(View, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        State.readOnly = true;
        State.multiLine = true;
        State.selectableText = true;
        return State;
    }

    QString text(QAccessible::Text Type) const override {
        if (Type == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(Type);
    }

    void selection(int Index, int* Start, int* End) const override {
        *Start = *End = 0;
        if (Index != 0)
            return;
        const qsizetype From = std::max(View()->SelStart(), Base());
        const qsizetype To = std::min(View()->SelStart() + View()->SelLength(), Limit());
        if (From < To) {
            *Start = int(From - Base());
            *End = int(To - Base());
        }
    }
    int selectionCount() const override {
        int Start = 0, End = 0;
        selection(0, &Start, &End);
        return Start < End ? 1 : 0;
    }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int) override { View()->Select(View()->CaretPos(), 0); }
    void setSelection(int, int Start, int End) override {
        View()->Select(Base() + Clamp(Start), Clamp(End) - Clamp(Start));
    }
    int cursorPosition() const override {
        return int(std::clamp(View()->CaretPos(), Base(), Limit()) - Base());
    }
    void setCursorPosition(int Position) override { View()->Select(Base() + Clamp(Position), 0); }
    QString text(int Start, int End) const override {
        Start = Clamp(Start);
        End = std::max(Start, Clamp(End));
        return DisplayString(View()->Text().constData() + Base() + Start, End - Start);
    }
    int characterCount() const override { return int(Limit() - Base()); }
    QRect characterRect(int Offset) const override {
        const QRect Rect = View()->OffsetRect(Base() + Clamp(Offset));
        return Rect.isEmpty() ? Rect : Rect.translated(View()->viewport()->mapToGlobal(QPoint()));
    }
    int offsetAtPoint(const QPoint& Point) const override {
        const qsizetype Pos = View()->OffsetAt(View()->viewport()->mapFromGlobal(Point));
        return Pos < Base() || Pos > Limit() ? -1 : int(Pos - Base());
    }
    void scrollToSubstring(int Start, int) override {
        View()->ScrollToOffset(Base() + Clamp(Start));
    }
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }

private:
    TMemoView* View() const { return static_cast<TMemoView*>(widget()); }
    qsizetype Base() const { return View()->TopOffset(); }
    qsizetype Limit() const { return View()->VisibleEnd(); }
    int Clamp(int Offset) const { return std::clamp(Offset, 0, characterCount()); }
};

QAccessibleInterface* MemoViewAccessibleFactory(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TMemoView") && Object && Object->isWidgetType())
        return new TMemoViewAccessible(static_cast<TMemoView*>(Object));
    return nullptr;
}

} // namespace

TMemoView::TMemoView(QWidget* Parent)
    : QAbstractScrollArea(Parent) {
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(MemoViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(FactoryInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &TMemoView::OnScrollAction);
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [this] { SyncScrollBar(); });
    verticalScrollBar()->installEventFilter(this);
    UpdateMetrics();
}

TMemoView::~TMemoView() = default;

// --- Text and selection ---------------------------------------------------------------------

void TMemoView::SetText(const QByteArray& Text) {
    FText = Text;
    FAnchor = FCaret = 0;
    FCaretX = -1;
    FWidestLine = 0;
    horizontalScrollBar()->setValue(0);
    InvalidateLayout(0);
}

void TMemoView::SetWordWrap(bool Value) {
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    FWidestLine = 0;
    horizontalScrollBar()->setValue(0);
    InvalidateLayout(CurrentTop());
}

void TMemoView::SetReadOnly(bool Value) {
    FReadOnly = Value;
    viewport()->update();
}

void TMemoView::SelectAll() {
    FAnchor = 0;
    FCaret = Size();
    FCaretX = -1;
    viewport()->update();
    NotifySelection();
}

void TMemoView::Select(qsizetype Start, qsizetype Length) {
    Start = std::clamp<qsizetype>(Start, 0, Size());
    Length = std::clamp<qsizetype>(Length, 0, Size() - Start);
    FAnchor = Start;
    FCaret = Start + Length;
    FCaretX = -1;
    viewport()->update();
    NotifySelection();
}

qsizetype TMemoView::SelStart() const {
    return std::min(FAnchor, FCaret);
}

qsizetype TMemoView::SelLength() const {
    return std::abs(FCaret - FAnchor);
}

QByteArray TMemoView::SelText() const {
    const qsizetype Length = SelLength();
    if (Length == Size())
        return FText;
    return FText.mid(SelStart(), Length);
}

void TMemoView::CopyToClipboard() const {
    if (SelLength() > 0)
        SetClipboardText(FText, SelStart(), SelLength());
}

void TMemoView::UserAction(const std::function<void()>& Action) {
    if (Dispatch)
        Dispatch(Action);
    else
        Action();
}

// --- Lines ----------------------------------------------------------------------------------

bool TMemoView::IsBreak(qsizetype Pos) const {
    const char C = FText.constData()[Pos];
    return C == '\n' || C == '\r';
}

bool TMemoView::EndsWithBreak() const {
    return Size() > 0 && IsBreak(Size() - 1);
}

TMemoView::TLine TMemoView::LayoutLine(qsizetype Start) const {
    const qsizetype N = Size();
    if (Start >= N)
        return {N, N, N, true};
    const char* P = FText.constData();
    const double Width = WrapWidth();
    const bool Wrap = FWordWrap;
    const qsizetype Limit = std::min(N, Start + MaxLineBytes);
    double X = 0;
    qsizetype WordStart = -1;
    qsizetype I = Start;
    for (; I < Limit; ++I) {
        const auto C = static_cast<unsigned char>(P[I]);
        if (C == '\n')
            return {Start, I, I + 1, true};
        if (C == '\r')
            return {Start, I, I + 1 < N && P[I + 1] == '\n' ? I + 2 : I + 1, true};
        const double Advance = FAdvance[C];
        if (IsSpace(P[I])) { // spaces hang past the margin and never force a break
            X += Advance;
            continue;
        }
        const bool Overflows = Wrap && I > Start && X + Advance > Width;
        if (I > Start && IsSpace(P[I - 1])) {
            if (Overflows)
                return {Start, I, I, false};
            WordStart = I;
        } else if (Overflows) {
            // Back to the start of this word, unless it is the line's first: then it breaks here.
            const qsizetype Break = WordStart > Start ? WordStart : I;
            return {Start, Break, Break, false};
        }
        X += Advance;
    }
    if (I >= N)
        return {Start, N, N, true};
    return {Start, I, I, false};
}

bool TMemoView::IsLast(const TLine& Line) const {
    return Line.Next >= Size() && (Line.Start >= Size() || !EndsWithBreak());
}

// A place at or before Pos where a line surely starts (just after a line break), or else where
// a word starts, about BackBytes earlier.
qsizetype TMemoView::AnchorAtOrBefore(qsizetype Pos) const {
    if (Pos <= 0)
        return 0;
    const char* P = FText.constData();
    const qsizetype N = Size();
    const qsizetype Low = std::max<qsizetype>(0, Pos - BackBytes);
    for (qsizetype J = Pos - 1; J >= Low; --J) {
        if (P[J] == '\n')
            return J + 1;
        if (P[J] == '\r') {
            const qsizetype After = J + 1 < N && P[J + 1] == '\n' ? J + 2 : J + 1;
            if (After <= Pos)
                return After;
        }
    }
    if (Low == 0)
        return 0;
    for (qsizetype K = Low + 1; K <= Pos; ++K)
        if (IsSpace(P[K - 1]) && !IsSpace(P[K]))
            return K;
    return Low;
}

double TMemoView::TextWidth(qsizetype From, qsizetype To) const {
    const char* P = FText.constData();
    double Width = 0;
    for (qsizetype I = From; I < To; ++I)
        Width += FAdvance[static_cast<unsigned char>(P[I])];
    return Width;
}

// The last place the caret can take on a line: a wrapped line's last offset belongs to the
// next line, so the caret stops before the space (or character) the line was broken after.
qsizetype TMemoView::CaretEnd(const TLine& Line) const {
    if (Line.Hard || Line.Next <= Line.Start)
        return Line.End;
    return Line.Next - 1;
}

void TMemoView::ExtendDown(TChain& Chain, std::size_t Index) const {
    while (Chain.Lines.size() <= Index && !IsLast(Chain.Lines.back()))
        Chain.Lines.push_back(LayoutLine(Chain.Lines.back().Next));
}

// Makes sure Count lines exist above line Index (or the text's first line is reached) and
// returns the line's index afterwards.
std::size_t TMemoView::ExtendUp(TChain& Chain, std::size_t Index, std::size_t Count) const {
    while (Index < Count && Chain.Lines.front().Start > 0) {
        const qsizetype First = Chain.Lines.front().Start;
        std::vector<TLine> Block;
        for (qsizetype Start = AnchorAtOrBefore(First - 1); Start < First;) {
            TLine Line = LayoutLine(Start);
            if (Line.Next > First) { // the new lines do not meet the known ones: cut this one short
                Line.End = std::min(Line.End, First);
                Line.Next = First;
                Line.Hard = false;
            }
            Block.push_back(Line);
            Start = Line.Next;
        }
        Chain.Lines.insert(Chain.Lines.begin(), Block.begin(), Block.end());
        Chain.Top += Block.size();
        Index += Block.size();
    }
    return Index;
}

// A new chain around Pos: Pos itself starts the top line when ExactStart, otherwise the top
// line is the one that holds Pos when wrapping from a safe place before it.
void TMemoView::ResetAt(TChain& Chain, qsizetype Pos, bool ExactStart) const {
    Pos = std::clamp<qsizetype>(Pos, 0, Size());
    Chain.Lines.clear();
    Chain.Top = 0;
    if (ExactStart || Pos == 0) {
        Chain.Lines.push_back(LayoutLine(Pos));
    } else {
        for (qsizetype Start = AnchorAtOrBefore(Pos);;) {
            const TLine Line = LayoutLine(Start);
            Chain.Lines.push_back(Line);
            if (Line.Next > Pos || IsLast(Line))
                break;
            Start = Line.Next;
        }
        Chain.Top = Chain.Lines.size() - 1;
    }
    ClampTop(Chain);
}

void TMemoView::ResetAtEnd(TChain& Chain) const {
    ResetAt(Chain, Size(), false);
    Chain.Top = Chain.Lines.size() - 1;
    ClampTop(Chain);
}

// Lays out the lines on screen and keeps the screen full: at the end of the text the last
// line sits at the bottom, not higher.
void TMemoView::ClampTop(TChain& Chain) const {
    const std::size_t Rows = FullRows();
    ExtendDown(Chain, Chain.Top + Rows);
    if (!IsLast(Chain.Lines.back()))
        return;
    const std::size_t Last = Chain.Lines.size() - 1;
    if (Chain.Top > Last)
        Chain.Top = Last;
    if (Last < Chain.Top + Rows - 1) {
        const std::size_t Need = Chain.Top + Rows - 1 - Last;
        Chain.Top = ExtendUp(Chain, Chain.Top, Need);
        Chain.Top -= std::min(Need, Chain.Top);
    }
}

void TMemoView::Trim() const {
    auto& Lines = FChain.Lines;
    if (FChain.Top > MaxChainLines) {
        const std::size_t Drop = FChain.Top - KeepLines;
        Lines.erase(Lines.begin(), Lines.begin() + std::ptrdiff_t(Drop));
        FChain.Top -= Drop;
    }
    const std::size_t Keep = FChain.Top + KeepLines + std::size_t(DrawnRows());
    if (Lines.size() > Keep + MaxChainLines)
        Lines.erase(Lines.begin() + std::ptrdiff_t(Keep), Lines.end());
}

// The index of the chain's line that holds Pos, or -1 when the chain does not reach it.
std::ptrdiff_t TMemoView::FindLine(qsizetype Pos) const {
    const auto& Lines = FChain.Lines;
    if (Lines.empty() || Pos < Lines.front().Start)
        return -1;
    auto It = std::upper_bound(Lines.begin(), Lines.end(), Pos,
                               [](qsizetype P, const TLine& L) { return P < L.Start; });
    --It;
    if (Pos < It->Next || IsLast(*It))
        return It - Lines.begin();
    return -1;
}

// --- Layout state and scroll bars -------------------------------------------------------------

qsizetype TMemoView::CurrentTop() const {
    return FLayoutDirty ? FDirtyTop : FChain.Lines[FChain.Top].Start;
}

void TMemoView::InvalidateLayout(qsizetype KeepTop) {
    FLayoutDirty = true;
    FDirtyTop = KeepTop;
    // A hidden view (a work buffer) does no layout at all until it is shown or asked.
    if (isVisible()) {
        EnsureLayout();
        viewport()->update();
    }
}

void TMemoView::EnsureLayout() const {
    if (!FLayoutDirty)
        return;
    FLayoutDirty = false;
    FLayoutWidth = viewport()->width();
    FBarsDirty = true;
    ResetAt(FChain, FDirtyTop, true);
    SyncScrollBar();
}

void TMemoView::UpdateMetrics() {
    FFont = font();
    // Without shaping (kerning, ligatures) a line is exactly as wide as its characters' advances
    // added up, which is what wrapping and hit testing count with.
    FFont.setStyleStrategy(QFont::StyleStrategy(FFont.styleStrategy() | QFont::PreferNoShaping));
    FFont.setKerning(false);
    const QFontMetricsF Metrics(FFont);
    for (int C = 0; C < 256; ++C)
        FAdvance[C] = Metrics.horizontalAdvance(QChar(DisplayChar(static_cast<unsigned char>(C))));
    const QFontMetrics Whole(FFont);
    FLineHeight = std::max(1, Whole.lineSpacing());
    FAscent = Whole.ascent();
}

int TMemoView::FullRows() const {
    return std::max(1, (viewport()->height() - TopMargin) / FLineHeight);
}

int TMemoView::DrawnRows() const {
    return std::max(1, (viewport()->height() - TopMargin + FLineHeight - 1) / FLineHeight);
}

double TMemoView::WrapWidth() const {
    // A margin on the left only, as in a plain edit control; a caret after the last
    // character of a full line stands on the last pixel.
    return std::max(1, viewport()->width() - LeftMargin);
}

int TMemoView::LineLeft() const {
    return LeftMargin;
}

bool TMemoView::AtEnd() const {
    return IsLast(FChain.Lines.back()) &&
           FChain.Lines.size() <= FChain.Top + std::size_t(FullRows());
}

int TMemoView::ToBar(qsizetype Offset) const {
    if (Size() <= INT_MAX)
        return int(Offset);
    return int(static_cast<long double>(Offset) * INT_MAX / Size());
}

qsizetype TMemoView::FromBar(int Value) const {
    if (Size() <= INT_MAX)
        return Value;
    return qsizetype(static_cast<long double>(Value) * Size() / INT_MAX);
}

int TMemoView::BarValue() const {
    QScrollBar* Bar = verticalScrollBar();
    if (AtEnd())
        return Bar->maximum();
    return std::min(ToBar(FChain.Lines[FChain.Top].Start), Bar->maximum());
}

// The ranges depend on the text, the width and the height; the bar spans the text's bytes up
// to the first line of the last page.
void TMemoView::UpdateScrollBars() const {
    FBarsDirty = false;
    TChain End;
    ResetAtEnd(End);
    FEndTop = End.Lines[End.Top].Start;
    FPageBytes = std::max<qsizetype>(1, Size() - FEndTop);
    QScrollBar* Bar = verticalScrollBar();
    Bar->setRange(0, ToBar(FEndTop));
    Bar->setPageStep(std::max(1, ToBar(FPageBytes)));
    Bar->setSingleStep(std::max(1, Bar->pageStep() / FullRows()));
    QScrollBar* HBar = horizontalScrollBar();
    HBar->setPageStep(std::max(1, viewport()->width()));
    HBar->setSingleStep(std::max(1, int(FAdvance['x'] * 4)));
    if (FWordWrap)
        HBar->setRange(0, 0);
}

void TMemoView::SyncScrollBar() const {
    FSyncing = true;
    if (FBarsDirty)
        UpdateScrollBars();
    QScrollBar* Bar = verticalScrollBar();
    if (!Bar->isSliderDown())
        Bar->setValue(BarValue());
    if (!FWordWrap) {
        // The widest line seen so far sets the horizontal range.
        const std::size_t Last = std::min(FChain.Lines.size(), FChain.Top + DrawnRows());
        for (std::size_t I = FChain.Top; I < Last; ++I)
            FWidestLine =
                std::max(FWidestLine, TextWidth(FChain.Lines[I].Start, FChain.Lines[I].End));
        const int Needed = int(std::ceil(FWidestLine)) + 2 * LeftMargin + 1;
        horizontalScrollBar()->setRange(0, std::max(0, Needed - viewport()->width()));
    }
    FSyncing = false;
}

void TMemoView::ViewChanged() {
    Trim();
    SyncScrollBar();
    viewport()->update();
}

void TMemoView::OnScrollAction(int Action) {
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
        ScrollLines(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        ScrollLines(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ScrollPages(1);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ScrollPages(-1);
        break;
    case QAbstractSlider::SliderToMinimum:
        ScrollToTop();
        break;
    case QAbstractSlider::SliderToMaximum:
        ScrollToEnd();
        break;
    default:
        return; // a drag arrives as a new value
    }
    // The slider settles where the view went, not where the step alone would put it.
    verticalScrollBar()->setSliderPosition(BarValue());
}

void TMemoView::FollowScrollBar(int Value) {
    if (FSyncing || Value == BarValue())
        return;
    if (Value >= verticalScrollBar()->maximum() && Value > 0)
        ScrollToEnd();
    else if (Value <= 0)
        ScrollToTop();
    else
        ScrollToOffset(FromBar(Value));
}

void TMemoView::scrollContentsBy(int Dx, int Dy) {
    if (Dy != 0)
        FollowScrollBar(verticalScrollBar()->value());
    if (Dx != 0 || Dy != 0)
        viewport()->update();
}

// --- Scrolling --------------------------------------------------------------------------------

void TMemoView::ScrollLines(qsizetype Count) {
    EnsureLayout();
    const std::size_t Rows = FullRows();
    if (Count > 0) {
        ExtendDown(FChain, FChain.Top + std::size_t(Count) + Rows);
        std::size_t MaxTop = FChain.Lines.size() - 1;
        if (IsLast(FChain.Lines.back()))
            MaxTop = FChain.Lines.size() > Rows ? FChain.Lines.size() - Rows : 0;
        FChain.Top = std::max(FChain.Top, std::min(FChain.Top + std::size_t(Count), MaxTop));
    } else if (Count < 0) {
        const auto Up = std::size_t(-Count);
        FChain.Top = ExtendUp(FChain, FChain.Top, Up);
        FChain.Top -= std::min(FChain.Top, Up);
    }
    ClampTop(FChain);
    ViewChanged();
}

void TMemoView::ScrollPages(qsizetype Count) {
    ScrollLines(Count * FullRows());
}

void TMemoView::ScrollToTop() {
    EnsureLayout();
    if (FChain.Lines.front().Start == 0)
        FChain.Top = 0;
    else
        ResetAt(FChain, 0, true);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoView::ScrollToEnd() {
    EnsureLayout();
    if (IsLast(FChain.Lines.back()))
        FChain.Top = FChain.Lines.size() - 1;
    else
        ResetAtEnd(FChain);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoView::ScrollToOffset(qsizetype Offset) {
    EnsureLayout();
    Offset = std::clamp<qsizetype>(Offset, 0, Size());
    if (const std::ptrdiff_t Index = FindLine(Offset); Index >= 0)
        FChain.Top = std::size_t(Index);
    else
        ResetAt(FChain, Offset, false);
    ClampTop(FChain);
    ViewChanged();
}

qsizetype TMemoView::TopOffset() const {
    EnsureLayout();
    return FChain.Lines[FChain.Top].Start;
}

QList<qsizetype> TMemoView::VisibleLineStarts() const {
    EnsureLayout();
    QList<qsizetype> Starts;
    const std::size_t Last = std::min(FChain.Lines.size(), FChain.Top + DrawnRows());
    for (std::size_t I = FChain.Top; I < Last; ++I)
        Starts.push_back(FChain.Lines[I].Start);
    return Starts;
}

qsizetype TMemoView::VisibleEnd() const {
    EnsureLayout();
    const std::size_t Last = std::min(FChain.Lines.size(), FChain.Top + FullRows()) - 1;
    return FChain.Lines[Last].Next;
}

int TMemoView::VisibleLineCount() const {
    return FullRows();
}

// --- Geometry -------------------------------------------------------------------------------

QRect TMemoView::OffsetRect(qsizetype Offset) const {
    EnsureLayout();
    const std::ptrdiff_t Index = FindLine(std::clamp<qsizetype>(Offset, 0, Size()));
    if (Index < std::ptrdiff_t(FChain.Top) || Index >= std::ptrdiff_t(FChain.Top + DrawnRows()))
        return {};
    const TLine& Line = FChain.Lines[std::size_t(Index)];
    const qsizetype At = std::min(Offset, Line.End);
    const double X = LineLeft() - horizontalScrollBar()->value() + TextWidth(Line.Start, At);
    const double W = At < Line.End ? FAdvance[static_cast<unsigned char>(FText[At])] : 1;
    const int Y = TopMargin + int(std::size_t(Index) - FChain.Top) * FLineHeight;
    return QRect(int(std::floor(X)), Y, std::max(1, int(std::round(W))), FLineHeight);
}

qsizetype TMemoView::PosInLine(const TLine& Line, double X) const {
    const char* P = FText.constData();
    const qsizetype End = CaretEnd(Line);
    double Left = 0;
    for (qsizetype I = Line.Start; I < End; ++I) {
        const double W = FAdvance[static_cast<unsigned char>(P[I])];
        if (X < Left + W / 2)
            return I;
        Left += W;
    }
    return End;
}

qsizetype TMemoView::OffsetAt(QPoint ViewportPos) const {
    EnsureLayout();
    const int Row = ViewportPos.y() < TopMargin ? 0 : (ViewportPos.y() - TopMargin) / FLineHeight;
    std::size_t Index = FChain.Top + std::size_t(std::min(Row, DrawnRows()));
    ExtendDown(FChain, Index);
    if (Index >= FChain.Lines.size())
        return Size();
    const double X = ViewportPos.x() - LineLeft() + horizontalScrollBar()->value();
    return PosInLine(FChain.Lines[Index], X);
}

// --- Caret ----------------------------------------------------------------------------------

qsizetype TMemoView::PrevPos(qsizetype Pos) const {
    if (Pos <= 0)
        return 0;
    if (Pos >= 2 && FText[Pos - 1] == '\n' && FText[Pos - 2] == '\r')
        return Pos - 2;
    return Pos - 1;
}

qsizetype TMemoView::NextPos(qsizetype Pos) const {
    if (Pos >= Size())
        return Size();
    if (FText[Pos] == '\r' && Pos + 1 < Size() && FText[Pos + 1] == '\n')
        return Pos + 2;
    return Pos + 1;
}

qsizetype TMemoView::WordLeft(qsizetype Pos) const {
    const char* P = FText.constData();
    const qsizetype Low = std::max<qsizetype>(0, Pos - MaxWordBytes);
    while (Pos > Low && (IsSpace(P[Pos - 1]) || IsBreak(Pos - 1)))
        --Pos;
    while (Pos > Low && !IsSpace(P[Pos - 1]) && !IsBreak(Pos - 1))
        --Pos;
    return Pos;
}

qsizetype TMemoView::WordRight(qsizetype Pos) const {
    const char* P = FText.constData();
    const qsizetype High = std::min(Size(), Pos + MaxWordBytes);
    while (Pos < High && !IsSpace(P[Pos]) && !IsBreak(Pos))
        ++Pos;
    while (Pos < High && (IsSpace(P[Pos]) || IsBreak(Pos)))
        ++Pos;
    return Pos;
}

void TMemoView::SelectWordAt(qsizetype Pos) {
    if (Size() == 0)
        return;
    const char* P = FText.constData();
    if (Pos >= Size())
        Pos = Size() - 1;
    if (IsBreak(Pos))
        return Select(Pos, 0);
    // A run of spaces is selected like a word, as between two words.
    const bool Space = IsSpace(P[Pos]);
    auto Same = [&](qsizetype I) { return !IsBreak(I) && IsSpace(P[I]) == Space; };
    qsizetype Start = Pos, End = Pos + 1;
    while (Start > 0 && Pos - Start < MaxWordBytes && Same(Start - 1))
        --Start;
    while (End < Size() && End - Pos < MaxWordBytes && Same(End))
        ++End;
    FAnchor = Start;
    FCaret = End;
    FCaretX = -1;
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    NotifySelection();
}

void TMemoView::MoveCaret(qsizetype Pos, bool Extend, bool KeepX) {
    FCaret = std::clamp<qsizetype>(Pos, 0, Size());
    if (!Extend)
        FAnchor = FCaret;
    if (!KeepX)
        FCaretX = -1;
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    NotifySelection();
}

void TMemoView::EnsureCaretVisible() {
    EnsureLayout();
    const std::ptrdiff_t Index = FindLine(FCaret);
    const std::size_t Rows = FullRows();
    if (Index < 0)
        ResetAt(FChain, FCaret, false);
    else if (std::size_t(Index) < FChain.Top)
        FChain.Top = std::size_t(Index);
    else if (std::size_t(Index) >= FChain.Top + Rows)
        FChain.Top = std::size_t(Index) + 1 - Rows;
    ClampTop(FChain);
    if (!FWordWrap) {
        const std::ptrdiff_t Line = FindLine(FCaret);
        if (Line >= 0) {
            const TLine& L = FChain.Lines[std::size_t(Line)];
            const int X = int(TextWidth(L.Start, std::min(FCaret, L.End)));
            const int Room = int(WrapWidth());
            FWidestLine = std::max(FWidestLine, TextWidth(L.Start, L.End));
            SyncScrollBar();
            QScrollBar* HBar = horizontalScrollBar();
            if (X < HBar->value())
                HBar->setValue(std::max(0, X - Room / 3));
            else if (X > HBar->value() + Room)
                HBar->setValue(X - Room * 2 / 3);
        }
    }
    ViewChanged();
}

// Up and down (and a page at a time) keep the caret's column; with ScrollToo the view moves
// by the same number of lines.
void TMemoView::MoveLines(qsizetype Count, bool Extend, bool ScrollToo) {
    EnsureLayout();
    std::ptrdiff_t Index = FindLine(FCaret);
    if (Index < 0 || std::size_t(Index) < FChain.Top ||
        std::size_t(Index) >= FChain.Top + FullRows()) {
        if (Extend) { // a selection grows from where it is
            EnsureCaretVisible();
            Index = FindLine(FCaret);
        } else { // after scrolling away, moving goes on from what is on screen
            Index = std::ptrdiff_t(FChain.Top);
            FCaret = FAnchor = PosInLine(FChain.Lines[FChain.Top], std::max(0.0, FCaretX));
        }
    }
    std::size_t Line = std::size_t(Index);
    if (FCaretX < 0) {
        const TLine& L = FChain.Lines[Line];
        FCaretX = TextWidth(L.Start, std::min(FCaret, L.End));
    }
    std::size_t Target;
    if (Count > 0) {
        ExtendDown(FChain, Line + std::size_t(Count));
        Target = std::min(Line + std::size_t(Count), FChain.Lines.size() - 1);
    } else {
        Line = ExtendUp(FChain, Line, std::size_t(-Count));
        Target = Line - std::min(Line, std::size_t(-Count));
    }
    const qsizetype Pos = PosInLine(FChain.Lines[Target], FCaretX);
    if (ScrollToo)
        ScrollLines(qsizetype(Target) - qsizetype(Line));
    MoveCaret(Pos, Extend, true);
}

void TMemoView::RestartBlink() {
    FCaretShown = true;
    const int Flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && Flash > 0)
        FBlinkTimer.start(Flash / 2, this);
    else
        FBlinkTimer.stop();
}

void TMemoView::NotifySelection() {
    if (!QAccessible::isActive())
        return;
    const qsizetype Base = TopOffset();
    const qsizetype Limit = VisibleEnd();
    QAccessibleTextCursorEvent Event(this, int(std::clamp(FCaret, Base, Limit) - Base));
    QAccessible::updateAccessibility(&Event);
}

// --- Events ---------------------------------------------------------------------------------

bool TMemoView::HandlesKey(const QKeyEvent* Event) const {
    if (Event->matches(QKeySequence::Copy) || Event->matches(QKeySequence::SelectAll))
        return true;
    const Qt::KeyboardModifiers Mods =
        Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (Mods != Qt::NoModifier && Mods != Qt::ControlModifier)
        return false;
    switch (Event->key()) {
    case Qt::Key_Insert:
        return Mods == Qt::ControlModifier && !(Event->modifiers() & Qt::ShiftModifier);
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool TMemoView::event(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::ShortcutOverride:
        // Copy, select-all and the moving keys belong to the focused memo, not to a shortcut.
        if (HandlesKey(static_cast<QKeyEvent*>(Event))) {
            Event->accept();
            return true;
        }
        break;
    case QEvent::Show:
        EnsureLayout();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(Event);
}

bool TMemoView::eventFilter(QObject* Watched, QEvent* Event) {
    // The scroll bar's own wheel handling would jump by bytes; lines keep scrolling exact.
    if (Watched == verticalScrollBar() && Event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(Event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(Watched, Event);
}

void TMemoView::changeEvent(QEvent* Event) {
    QAbstractScrollArea::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        UpdateMetrics();
        FWidestLine = 0;
        InvalidateLayout(CurrentTop());
    } else if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

void TMemoView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    if (FLayoutDirty) {
        if (isVisible())
            EnsureLayout();
        return;
    }
    if (FWordWrap && viewport()->width() != FLayoutWidth) {
        InvalidateLayout(CurrentTop());
        return;
    }
    FBarsDirty = true;
    ClampTop(FChain);
    ViewChanged();
}

void TMemoView::paintEvent(QPaintEvent* Event) {
    EnsureLayout();
    QPainter Painter(viewport());
    const QPalette& Pal = palette();
    const QRect Area = Event->rect();
    Painter.fillRect(Area, Pal.brush(backgroundRole()));
    Painter.setFont(FFont);

    const char* P = FText.constData();
    const qsizetype SelFrom = SelStart();
    const qsizetype SelTo = SelFrom + SelLength();
    const double Left = LineLeft() - horizontalScrollBar()->value();
    const std::size_t Rows = std::size_t(DrawnRows());
    ExtendDown(FChain, FChain.Top + Rows - 1);

    auto Run = [&](qsizetype From, qsizetype To, double X, int Y, bool Selected) {
        if (From >= To)
            return;
        if (Selected) {
            Painter.fillRect(QRectF(X, Y, TextWidth(From, To), FLineHeight),
                             Pal.brush(QPalette::Highlight));
            Painter.setPen(Pal.color(QPalette::HighlightedText));
        } else {
            Painter.setPen(Pal.color(QPalette::Text));
        }
        Painter.drawText(QPointF(X, Y + FAscent), DisplayString(P + From, To - From));
    };

    for (std::size_t Row = 0; Row < Rows && FChain.Top + Row < FChain.Lines.size(); ++Row) {
        const TLine& Line = FChain.Lines[FChain.Top + Row];
        const int Y = TopMargin + int(Row) * FLineHeight;
        if (Y >= Area.bottom() + 1 || Y + FLineHeight <= Area.top())
            continue;
        // Only the characters inside the exposed area are drawn.
        double X = Left;
        qsizetype From = Line.Start;
        while (From < Line.End && X + FAdvance[static_cast<unsigned char>(P[From])] < Area.left()) {
            X += FAdvance[static_cast<unsigned char>(P[From])];
            ++From;
        }
        qsizetype To = From;
        double XTo = X;
        while (To < Line.End && XTo <= Area.right()) {
            XTo += FAdvance[static_cast<unsigned char>(P[To])];
            ++To;
        }
        const qsizetype A = std::clamp(SelFrom, From, To);
        const qsizetype B = std::clamp(SelTo, From, To);
        Run(From, A, X, Y, false);
        Run(A, B, X + TextWidth(From, A), Y, true);
        Run(B, To, X + TextWidth(From, B), Y, false);
        // A selected line break shows as a selected space.
        if (To == Line.End && Line.End < Line.Next && SelFrom <= Line.End && SelTo > Line.End)
            Painter.fillRect(QRectF(XTo, Y, FAdvance[' '], FLineHeight),
                             Pal.brush(QPalette::Highlight));
    }

    if (FCaretShown && hasFocus()) {
        const QRect Caret = OffsetRect(FCaret);
        if (!Caret.isEmpty())
            Painter.fillRect(QRect(Caret.left(), Caret.top(), 1, Caret.height()),
                             Pal.color(QPalette::Text));
    }
}

void TMemoView::keyPressEvent(QKeyEvent* Event) {
    EnsureLayout();
    const bool Shift = Event->modifiers() & Qt::ShiftModifier;
    const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
    if (Event->matches(QKeySequence::Copy) || (Event->key() == Qt::Key_Insert && Ctrl && !Shift)) {
        UserAction([this] { CopyToClipboard(); });
        Event->accept();
        return;
    }
    if (Event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        Event->accept();
        return;
    }
    if (!HandlesKey(Event)) {
        // Enter, Tab, Escape and typing go on to the window.
        Event->ignore();
        return;
    }
    auto CaretLine = [this]() -> const TLine& {
        EnsureCaretVisible();
        return FChain.Lines[std::size_t(FindLine(FCaret))];
    };
    switch (Event->key()) {
    case Qt::Key_Left:
        if (!Shift && SelLength() > 0)
            MoveCaret(SelStart(), false);
        else
            MoveCaret(Ctrl ? WordLeft(FCaret) : PrevPos(FCaret), Shift);
        break;
    case Qt::Key_Right:
        if (!Shift && SelLength() > 0)
            MoveCaret(SelStart() + SelLength(), false);
        else
            MoveCaret(Ctrl ? WordRight(FCaret) : NextPos(FCaret), Shift);
        break;
    case Qt::Key_Up:
        if (Ctrl)
            ScrollLines(-1);
        else
            MoveLines(-1, Shift, false);
        break;
    case Qt::Key_Down:
        if (Ctrl)
            ScrollLines(1);
        else
            MoveLines(1, Shift, false);
        break;
    case Qt::Key_PageUp:
        MoveLines(-qsizetype(FullRows()), Shift, true);
        break;
    case Qt::Key_PageDown:
        MoveLines(FullRows(), Shift, true);
        break;
    case Qt::Key_Home:
        if (Ctrl)
            MoveCaret(0, Shift);
        else
            MoveCaret(CaretLine().Start, Shift);
        break;
    case Qt::Key_End:
        if (Ctrl)
            MoveCaret(Size(), Shift);
        else
            MoveCaret(CaretEnd(CaretLine()), Shift);
        break;
    default:
        break;
    }
    Event->accept();
}

void TMemoView::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(Event);
        return;
    }
    const QPoint Pos = Event->position().toPoint();
    MoveCaret(OffsetAt(Pos), Event->modifiers() & Qt::ShiftModifier);
    FDragging = true;
    FDragPos = Pos;
    Event->accept();
}

void TMemoView::DragTo(QPoint ViewportPos) {
    FDragPos = ViewportPos;
    const bool Outside = ViewportPos.y() < 0 || ViewportPos.y() >= viewport()->height();
    if (Outside && !FDragTimer.isActive())
        FDragTimer.start(50, this);
    else if (!Outside)
        FDragTimer.stop();
    MoveCaret(OffsetAt(ViewportPos), true);
}

void TMemoView::mouseMoveEvent(QMouseEvent* Event) {
    if (FDragging && (Event->buttons() & Qt::LeftButton)) {
        DragTo(Event->position().toPoint());
        Event->accept();
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(Event);
}

void TMemoView::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton && FDragging) {
        FDragging = false;
        FDragTimer.stop();
        Event->accept();
        if (Clicked && viewport()->rect().contains(Event->position().toPoint()))
            Clicked();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(Event);
}

void TMemoView::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(Event);
        return;
    }
    FDragging = false;
    SelectWordAt(OffsetAt(Event->position().toPoint()));
    Event->accept();
}

void TMemoView::wheelEvent(QWheelEvent* Event) {
    const QPoint Delta = Event->angleDelta();
    if (Event->modifiers() & Qt::ControlModifier) {
        Event->ignore();
        return;
    }
    if (Delta.y() == 0) {
        QAbstractScrollArea::wheelEvent(Event); // sideways: the horizontal bar
        return;
    }
    // High-resolution wheels send fractions of a notch; they add up to whole lines.
    FWheelRest += Delta.y() * QApplication::wheelScrollLines();
    const int Lines = FWheelRest / 120;
    FWheelRest -= Lines * 120;
    if (Lines != 0)
        ScrollLines(-Lines);
    Event->accept();
}

void TMemoView::contextMenuEvent(QContextMenuEvent* Event) {
    QMenu Menu(this);
    QAction* Copy =
        Menu.addAction(tr("&Copy") + QLatin1Char('\t') +
                       QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    Copy->setEnabled(SelLength() > 0);
    connect(Copy, &QAction::triggered, this, [this] { UserAction([this] { CopyToClipboard(); }); });
    Menu.addSeparator();
    QAction* All =
        Menu.addAction(tr("Select &All") + QLatin1Char('\t') +
                       QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    All->setEnabled(SelLength() < Size());
    connect(All, &QAction::triggered, this, [this] { SelectAll(); });
    Menu.exec(Event->globalPos());
    Event->accept();
}

void TMemoView::focusInEvent(QFocusEvent* Event) {
    QAbstractScrollArea::focusInEvent(Event);
    RestartBlink();
    viewport()->update();
}

void TMemoView::focusOutEvent(QFocusEvent* Event) {
    QAbstractScrollArea::focusOutEvent(Event);
    FBlinkTimer.stop();
    FCaretShown = false;
    viewport()->update();
}

void TMemoView::timerEvent(QTimerEvent* Event) {
    if (Event->timerId() == FBlinkTimer.timerId()) {
        FCaretShown = !FCaretShown;
        const QRect Caret = OffsetRect(FCaret);
        if (!Caret.isEmpty())
            viewport()->update(Caret.adjusted(-1, 0, 1, 0));
    } else if (Event->timerId() == FDragTimer.timerId()) {
        ScrollLines(FDragPos.y() < 0 ? -1 : 1);
        MoveCaret(OffsetAt(FDragPos), true);
    } else {
        QAbstractScrollArea::timerEvent(Event);
    }
}
