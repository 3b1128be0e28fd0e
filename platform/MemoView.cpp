/*
 * Shows a byte string as scrollable, selectable text in a Qt scroll area and reports it to screen
 * readers. Input events are turned into the model's own key, modifier and point types and handed
 * to FModel, which decides caret, selection, layout and scroll position; Changed() then carries
 * the outcome back to the scroll bars, the caret timer, the accessibility event and a repaint.
 * Model() brings font metrics and viewport size up to date before layout or scrolling is used,
 * while const questions go through Ask(). Offsets are byte positions in FText, except in the
 * accessibility class, which counts from the first visible line.
 */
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
#include <utility>

namespace {

// Control bytes become a space and the rest map to the code point of the same number: 0x09 gives a
// space, 0xe9 gives U+00E9. One byte is thus one character, both when drawn and when measured.
inline char16_t DisplayChar(unsigned char C) {
    return C < 0x20 || (C >= 0x7f && C < 0xa0) ? u' ' : char16_t(C);
}

// The result has exactly Length characters, so an index into it is also a byte index from Chars.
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

    // The text interface is a second base class, so its address differs from that of the object.
    // The cast has to happen before the pointer turns into void*, or the caller would read the
    // wrong base.
    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        // Read-only is reported whatever FReadOnly holds, since no key or mouse handler here edits
        // the text.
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

    // Clips the selection to the visible range and makes it relative. With Base() 100 and Limit()
    // 300, a selection of 50 to 150 is reported as 0 to 50. One wholly off screen leaves both at
    // 0, which selectionCount() counts as none.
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
    // Collapses the selection onto the caret, so the caret itself stays put.
    void removeSelection(int) override { View()->Select(View()->CaretPos(), 0); }
    void setSelection(int, int Start, int End) override {
        View()->Select(Base() + Clamp(Start), Clamp(End) - Clamp(Start));
    }
    // A caret scrolled out of view is reported at the nearer edge of the visible range.
    int cursorPosition() const override {
        return int(std::clamp(View()->CaretPos(), Base(), Limit()) - Base());
    }
    void setCursorPosition(int Position) override { View()->Select(Base() + Clamp(Position), 0); }
    // A reversed range yields an empty string, because End is raised to at least Start before the
    // length is taken.
    QString text(int Start, int End) const override {
        Start = Clamp(Start);
        End = std::max(Start, Clamp(End));
        return DisplayString(View()->Text().constData() + Base() + Start, End - Start);
    }
    int characterCount() const override { return int(Limit() - Base()); }
    // Accessibility clients expect screen coordinates, hence the shift from the viewport's. An
    // empty rectangle is returned unshifted and still means that there is nothing to show.
    QRect characterRect(int Offset) const override {
        const QRect Rect = View()->OffsetRect(Base() + Clamp(Offset));
        return Rect.isEmpty() ? Rect : Rect.translated(View()->viewport()->mapToGlobal(QPoint()));
    }
    int offsetAtPoint(const QPoint& Point) const override {
        const qsizetype Pos = View()->OffsetAt(View()->viewport()->mapFromGlobal(Point));
        return Pos < Base() || Pos > Limit() ? -1 : int(Pos - Base());
    }
    // Once this scrolls, Base() is different, so an offset obtained earlier names another
    // character.
    void scrollToSubstring(int Start, int) override {
        View()->ScrollToOffset(Base() + Clamp(Start));
    }
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }

private:
    // The cast relies on the factory below, which builds this object just for widgets matched by
    // the class name TMemoView.
    TMemoView* View() const { return static_cast<TMemoView*>(widget()); }
    qsizetype Base() const { return View()->TopOffset(); }
    qsizetype Limit() const { return View()->VisibleEnd(); }
    // characterCount() itself is allowed, as the position after the last visible character.
    int Clamp(int Offset) const { return std::clamp(Offset, 0, characterCount()); }
};

// Returning null tells Qt that this factory does not serve the class, and Qt goes on looking
// elsewhere.
QAccessibleInterface* MemoViewAccessibleFactory(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TMemoView") && Object && Object->isWidgetType())
        return new TMemoViewAccessible(static_cast<TMemoView*>(Object));
    return nullptr;
}

} // namespace

TMemoView::TMemoView(QWidget* Parent)
    : QAbstractScrollArea(Parent) {
    // A static local is initialised once per process, so the first view built installs the factory
    // and later ones skip it.
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(MemoViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(FactoryInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before painting, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &TMemoView::OnScrollAction);
    // SyncScrollBars leaves the vertical value alone while the slider is held. On release the bar
    // is brought to the position the model really took.
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [this] { SyncScrollBars(); });
    verticalScrollBar()->installEventFilter(this);
    FModel.SetViewSize(viewport()->width(), viewport()->height());
}

TMemoView::~TMemoView() = default;

// --- Text and selection ---------------------------------------------------------------------

void TMemoView::SetText(const QByteArray& Text) {
    // The view passed to the model points into FText, so the member must be assigned first;
    // otherwise the model would be given the previous bytes.
    FText = Text;
    FModel.SetText(std::string_view(FText.constData(), std::size_t(FText.size())));
    // If the bar was not at zero, this also resets the model's horizontal position, by way of
    // scrollContentsBy.
    horizontalScrollBar()->setValue(0);
    Invalidated();
}

void TMemoView::SetWordWrap(bool Value) {
    if (FModel.WordWrap() == Value)
        return;
    FModel.SetWordWrap(Value);
    horizontalScrollBar()->setValue(0);
    Invalidated();
}

void TMemoView::SetReadOnly(bool Value) {
    FReadOnly = Value;
    viewport()->update();
}

void TMemoView::SelectAll() {
    FModel.SelectAll();
    Changed();
}

void TMemoView::Select(qsizetype Start, qsizetype Length) {
    FModel.Select(Start, Length);
    Changed();
}

qsizetype TMemoView::SelStart() const {
    return FModel.SelStart();
}

qsizetype TMemoView::SelLength() const {
    return FModel.SelLength();
}

QByteArray TMemoView::SelText() const {
    const qsizetype Length = SelLength();
    // With everything selected, the returned array shares FText's buffer instead of copying the
    // bytes.
    if (Length == Size())
        return FText;
    return FText.mid(SelStart(), Length);
}

void TMemoView::CopyToClipboard() const {
    if (SelLength() > 0)
        SetClipboardText(FText, SelStart(), SelLength());
}

// Dispatch, when set, decides how and when the action runs. Copying by key or menu passes through
// here; a direct call of CopyToClipboard does not.
void TMemoView::UserAction(const std::function<void()>& Action) {
    if (Dispatch)
        Dispatch(Action);
    else
        Action();
}

// --- The model ------------------------------------------------------------------------------

namespace {

TMemoPoint PointOf(QPoint Pos) {
    return {Pos.x(), Pos.y()};
}

// The third flag means some other modifier is down. Keypad counts as known, so an arrow on the
// keypad acts like a plain one, while Alt+Shift+Left gives true, false, true.
TMemoModifiers ModifiersOf(Qt::KeyboardModifiers Mods) {
    const Qt::KeyboardModifiers Known =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier;
    return {bool(Mods & Qt::ShiftModifier), bool(Mods & Qt::ControlModifier), bool(Mods & ~Known)};
}

TMemoKey KeyOf(const QKeyEvent* Event) {
    // The platform's own key sequences are tested before the key codes, so a copy binding that
    // uses Insert comes out as Copy and not as Insert. Below this, modifiers are not looked at;
    // ModifiersOf delivers them separately.
    if (Event->matches(QKeySequence::Copy))
        return TMemoKey::Copy;
    if (Event->matches(QKeySequence::SelectAll))
        return TMemoKey::SelectAll;
    switch (Event->key()) {
    case Qt::Key_Left:
        return TMemoKey::Left;
    case Qt::Key_Right:
        return TMemoKey::Right;
    case Qt::Key_Up:
        return TMemoKey::Up;
    case Qt::Key_Down:
        return TMemoKey::Down;
    case Qt::Key_Home:
        return TMemoKey::Home;
    case Qt::Key_End:
        return TMemoKey::End;
    case Qt::Key_PageUp:
        return TMemoKey::PageUp;
    case Qt::Key_PageDown:
        return TMemoKey::PageDown;
    case Qt::Key_Insert:
        return TMemoKey::Insert;
    default:
        return TMemoKey::Other;
    }
}

void Apply(QScrollBar* Bar, const TMemoScrollBar& State, bool SetValue) {
    // The range goes first because setValue clamps to it: moving from a maximum of 10 to a maximum
    // of 50 and value 40, the reverse order would stop at 10.
    Bar->setRange(0, State.Max);
    Bar->setPageStep(State.Page);
    Bar->setSingleStep(State.Step);
    if (SetValue)
        Bar->setValue(State.Value);
}

} // namespace

// A hidden view lays nothing out until it is shown or moved (a work buffer may be given many
// texts); asked about its lines before that, it answers from a laid-out copy and stays as it is.
template <class F> auto TMemoView::Ask(F Question) const {
    if (!FModel.LayoutPending() && !FMetricsStale)
        return Question(FModel);
    // Font and ascent are measured into locals and FMetricsStale stays set, so the real model is
    // still measured later. Until it is laid out, each question repeats the copy and the layout,
    // which is costly for long texts.
    TMemoModel Copy = FModel;
    if (FMetricsStale) {
        QFont Font;
        int Ascent;
        Measure(Copy, Font, Ascent);
    }
    Copy.SetViewSize(viewport()->width(), viewport()->height());
    Copy.EnsureLayout();
    return Question(std::as_const(Copy));
}

// The model, told the viewport's size first: a hidden view has its resize events only when shown.
TMemoModel& TMemoView::Model() {
    // The flag is cleared as it is read, so one font change is measured once. FFont and FAscent
    // change together with the model's metrics, which keeps painting in step with the layout.
    if (std::exchange(FMetricsStale, false))
        Measure(FModel, FFont, FAscent);
    FModel.SetViewSize(viewport()->width(), viewport()->height());
    return FModel;
}

void TMemoView::LayOut() {
    // Model() has to run before the test, since new metrics or a new size can be what makes a
    // layout necessary.
    if (!Model().LayoutPending())
        return;
    Model().EnsureLayout();
    SyncScrollBars();
}

// After a change of text, wrap, font or width. A hidden view (a work buffer) does no layout
// at all until it is shown or asked.
void TMemoView::Invalidated() {
    if (isVisible()) {
        LayOut();
        viewport()->update();
    }
}

// After a command: the scroll bars follow the view, the caret shows solid where it was put and
// screen readers hear where it went.
void TMemoView::Changed() {
    // While a layout is pending the model has no current figures for the bars. LayOut() sets them
    // once it has run.
    if (!FModel.LayoutPending())
        SyncScrollBars();
    const unsigned Changes = FModel.TakeChanges();
    if (Changes & mcCaretPlaced)
        RestartBlink();
    viewport()->update();
    if (Changes & mcSelectionMoved)
        NotifySelection();
}

void TMemoView::Measure(TMemoModel& Target, QFont& Font, int& Ascent) const {
    Font = font();
    // Without shaping (kerning, ligatures) a line is exactly as wide as its characters' advances
    // added up, which is what wrapping and hit testing count with.
    Font.setStyleStrategy(QFont::StyleStrategy(Font.styleStrategy() | QFont::PreferNoShaping));
    Font.setKerning(false);
    const QFontMetricsF Metrics(Font);
    // One width per byte value, taken through DisplayChar, so a control byte is measured as the
    // space that is drawn for it.
    std::array<double, 256> Advances;
    for (int C = 0; C < 256; ++C)
        Advances[C] = Metrics.horizontalAdvance(QChar(DisplayChar(static_cast<unsigned char>(C))));
    // Line height and ascent come from the integer metrics, so rows start on whole pixels. With an
    // ascent of 12, a row at Y 40 has its baseline at 52.
    const QFontMetrics Whole(Font);
    Ascent = Whole.ascent();
    Target.SetMetrics(Advances, Whole.lineSpacing());
}

// Setting a range can show or hide a bar, which resizes the viewport and so the model's view:
// then the bars are set again from what the model says now.
void TMemoView::SyncScrollBars() {
    // While this is set, scrollContentsBy does not feed bar values back into the model. The old
    // value is kept because a resize caused by setRange can call this method again; the inner call
    // then restores true, and the outer one stays protected.
    const bool Syncing = std::exchange(FSyncing, true);
    // Showing a bar narrows the viewport, which may rewrap the text and change the bars again. The
    // loop ends as soon as the model agrees with what was applied, and the limit of three stops a
    // bar from flipping on and off forever.
    for (int Pass = 0; Pass < 3; ++Pass) {
        const TMemoScrollBar Vertical = FModel.VerticalBar();
        const TMemoScrollBar Horizontal = FModel.HorizontalBar();
        // The value is withheld during a drag so that the thumb does not jump away from the mouse.
        Apply(verticalScrollBar(), Vertical, !verticalScrollBar()->isSliderDown());
        Apply(horizontalScrollBar(), Horizontal, true);
        if (FModel.LayoutPending() ||
            (Vertical == FModel.VerticalBar() && Horizontal == FModel.HorizontalBar()))
            break;
    }
    FSyncing = Syncing;
}

// Qt emits actionTriggered after moving the slider position but before the value follows. That gap
// lets the model do the scrolling and the last line replace the position Qt had worked out.
void TMemoView::OnScrollAction(int Action) {
    TMemoModel& View = Model();
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
        View.ScrollLines(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        View.ScrollLines(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        View.ScrollPages(1);
        break;
    case QAbstractSlider::SliderPageStepSub:
        View.ScrollPages(-1);
        break;
    case QAbstractSlider::SliderToMinimum:
        View.ScrollToTop();
        break;
    case QAbstractSlider::SliderToMaximum:
        View.ScrollToEnd();
        break;
    default:
        return; // a drag arrives as a new value
    }
    Changed();
    // The slider settles where the view went, not where the step alone would put it.
    verticalScrollBar()->setSliderPosition(FModel.VerticalBar().Value);
}

// Changes made by SyncScrollBars came from the model, so they just cause a repaint. Others, such
// as a dragged thumb, are passed on to the model.
void TMemoView::scrollContentsBy(int Dx, int Dy) {
    if (!FSyncing && Dx != 0)
        FModel.SetScrollX(horizontalScrollBar()->value());
    if (!FSyncing && Dy != 0) {
        Model().ScrollToBar(verticalScrollBar()->value());
        Changed();
    }
    if (Dx != 0 || Dy != 0)
        viewport()->update();
}

// --- Scrolling and what is on screen ----------------------------------------------------------

void TMemoView::ScrollLines(qsizetype Count) {
    Model().ScrollLines(Count);
    Changed();
}

void TMemoView::ScrollPages(qsizetype Count) {
    Model().ScrollPages(Count);
    Changed();
}

void TMemoView::ScrollToTop() {
    Model().ScrollToTop();
    Changed();
}

void TMemoView::ScrollToEnd() {
    Model().ScrollToEnd();
    Changed();
}

void TMemoView::ScrollToOffset(qsizetype Offset) {
    Model().ScrollToOffset(Offset);
    Changed();
}

qsizetype TMemoView::TopOffset() const {
    return Ask([](const TMemoModel& M) { return M.TopOffset(); });
}

QList<qsizetype> TMemoView::VisibleLineStarts() const {
    return Ask([](const TMemoModel& M) {
        const std::vector<TMemoPos> Starts = M.VisibleLineStarts();
        return QList<qsizetype>(Starts.begin(), Starts.end());
    });
}

qsizetype TMemoView::VisibleEnd() const {
    return Ask([](const TMemoModel& M) { return M.VisibleEnd(); });
}

int TMemoView::VisibleLineCount() const {
    return Ask([](const TMemoModel& M) { return M.VisibleLineCount(); });
}

QRect TMemoView::OffsetRect(qsizetype Offset) const {
    const TMemoRect Rect = Ask([Offset](const TMemoModel& M) { return M.OffsetRect(Offset); });
    return QRect(Rect.Left, Rect.Top, Rect.Width, Rect.Height);
}

qsizetype TMemoView::OffsetAt(QPoint ViewportPos) const {
    return Ask([ViewportPos](const TMemoModel& M) { return M.OffsetAt(PointOf(ViewportPos)); });
}

double TMemoView::WrapWidth() const {
    return Ask([](const TMemoModel& M) { return M.WrapWidth(); });
}

void TMemoView::RestartBlink() {
    FCaretShown = true;
    // The flash time covers a full on and off cycle, so 1000 ms toggles the caret every 500 ms.
    // Zero or less means no blinking: the timer stops and the caret stays shown.
    const int Flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && Flash > 0)
        FBlinkTimer.start(Flash / 2, this);
    else
        FBlinkTimer.stop();
}

void TMemoView::NotifySelection() {
    // Without an active accessibility client the work below is skipped, which matters as it may
    // lay out a copy of the model.
    if (!QAccessible::isActive())
        return;
    const qsizetype Base = TopOffset();
    const qsizetype Limit = VisibleEnd();
    // The position uses the same relative offsets as TMemoViewAccessible: with 100 to 300 visible,
    // a caret at 500 is sent as 200.
    QAccessibleTextCursorEvent Event(this, int(std::clamp(CaretPos(), Base, Limit) - Base));
    QAccessible::updateAccessibility(&Event);
}

// --- Events ---------------------------------------------------------------------------------

bool TMemoView::event(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::ShortcutOverride: {
        // Copy, select-all and the moving keys belong to the focused memo, not to a shortcut.
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // An accepted override makes Qt deliver the key as an ordinary press. keyPressEvent uses
        // the same two conversions, so both steps see the same key.
        if (TMemoModel::HandlesKey(KeyOf(Key), ModifiersOf(Key->modifiers()))) {
            Event->accept();
            return true;
        }
        break;
    }
    // Does the layout that Invalidated() put off while the view was hidden.
    case QEvent::Show:
        LayOut();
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
        // Just marks the metrics; measuring waits for the next Model() call, so a hidden view can
        // change fonts several times and measure once.
        FMetricsStale = true;
        Invalidated();
    } else if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

void TMemoView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    FModel.SetViewSize(viewport()->width(), viewport()->height());
    // If the new size left the layout valid, updating bars and repainting is enough. Otherwise the
    // text must be laid out first.
    if (FModel.LayoutPending())
        Invalidated();
    else
        Changed();
}

void TMemoView::paintEvent(QPaintEvent* Event) {
    // Must come before FFont, FAscent and the rows are used, as it may replace them all.
    LayOut();
    QPainter Painter(viewport());
    const QPalette& Pal = palette();
    const QRect Area = Event->rect();
    Painter.fillRect(Area, Pal.brush(backgroundRole()));
    Painter.setFont(FFont);

    const TMemoModel& View = FModel;
    const char* P = FText.constData();
    const int Height = View.LineHeight();
    for (std::size_t Row = 0; Row < View.RowCount(); ++Row) {
        // Rows that miss the exposed area are skipped. QRect::bottom() is the last row of pixels
        // inside, hence the + 1: for top 20 and height 10 it is 29, and a row starting at 30 is
        // left out.
        const int Y = View.RowTop(Row);
        if (Y >= Area.bottom() + 1 || Y + Height <= Area.top())
            continue;
        const TMemoRow Shown = View.Row(Row, Area.left(), Area.right());
        for (const TMemoRun& Run : Shown.Runs) {
            if (Run.From >= Run.To)
                continue;
            // The highlight is filled before the text is drawn, or it would cover the characters.
            if (Run.Selected) {
                Painter.fillRect(QRectF(Run.X, Y, View.TextWidth(Run.From, Run.To), Height),
                                 Pal.brush(QPalette::Highlight));
                Painter.setPen(Pal.color(QPalette::HighlightedText));
            } else {
                Painter.setPen(Pal.color(QPalette::Text));
            }
            Painter.drawText(QPointF(Run.X, Y + FAscent),
                             DisplayString(P + Run.From, Run.To - Run.From));
        }
        // A selected line break shows as a selected space.
        if (Shown.SelectedBreakX)
            Painter.fillRect(QRectF(*Shown.SelectedBreakX, Y, View.Advance(' '), Height),
                             Pal.brush(QPalette::Highlight));
    }

    // Drawn last so that the one-pixel caret lies over text and highlight.
    if (FCaretShown && hasFocus()) {
        const QRect Caret = OffsetRect(CaretPos());
        if (!Caret.isEmpty())
            Painter.fillRect(QRect(Caret.left(), Caret.top(), 1, Caret.height()),
                             Pal.color(QPalette::Text));
    }
}

void TMemoView::keyPressEvent(QKeyEvent* Event) {
    const TMemoKeyResult Result = Model().KeyDown(KeyOf(Event), ModifiersOf(Event->modifiers()));
    Changed();
    // The model just reports a copy; the clipboard work is done here through UserAction. With
    // nothing selected CopyToClipboard does nothing, yet the key still counts as handled.
    if (Result == TMemoKeyResult::Copy)
        UserAction([this] { CopyToClipboard(); });
    if (Result == TMemoKeyResult::Ignored)
        Event->ignore(); // Enter, Tab, Escape and typing go on to the window
    else
        Event->accept();
}

void TMemoView::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(Event);
        return;
    }
    const QPoint Pos = Event->position().toPoint();
    Model().PressAt(PointOf(Pos), Event->modifiers() & Qt::ShiftModifier);
    Changed();
    // Marks a left press in progress: moves now extend the selection, and the release may call
    // Clicked.
    FDragging = true;
    FDragPos = Pos;
    Event->accept();
}

void TMemoView::DragTo(QPoint ViewportPos) {
    // Stored for the timer, which goes on scrolling from this point while the mouse is held still.
    FDragPos = ViewportPos;
    const bool Outside = ViewportPos.y() < 0 || ViewportPos.y() >= viewport()->height();
    // A running timer is not started again, since steady mouse movement would keep pushing its
    // next tick back. In a viewport 200 high, y 199 is inside and y 200 starts the scrolling.
    if (Outside && !FDragTimer.isActive())
        FDragTimer.start(50, this);
    else if (!Outside)
        FDragTimer.stop();
    Model().DragTo(PointOf(ViewportPos));
    Changed();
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
        // The drag is ended before Clicked runs, so the callback finds no drag in progress. A
        // release that ends a selection drag inside the viewport calls it too.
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
    // Qt sends a second release after a double click. With the flag cleared that release does not
    // call Clicked again, and moves in between do not extend the selection.
    FDragging = false;
    Model().DoubleClickAt(PointOf(Event->position().toPoint()));
    Changed();
    Event->accept();
}

void TMemoView::wheelEvent(QWheelEvent* Event) {
    // Ignored so that the parent widget can make use of Ctrl+wheel.
    if (Event->modifiers() & Qt::ControlModifier) {
        Event->ignore();
        return;
    }
    const int Delta = Event->angleDelta().y();
    if (Delta == 0) {
        QAbstractScrollArea::wheelEvent(Event); // sideways: the horizontal bar
        return;
    }
    // A usual wheel notch is 120 units, so with three lines per notch the model gets 360. Finer
    // devices send smaller deltas, which are passed on without rounding.
    Model().Wheel(Delta * QApplication::wheelScrollLines());
    Changed();
    Event->accept();
}

void TMemoView::contextMenuEvent(QContextMenuEvent* Event) {
    QMenu Menu(this);
    // Text after a tab is shown in the menu's shortcut column. It is a label here; the keys
    // themselves are handled in keyPressEvent.
    QAction* Copy =
        Menu.addAction(tr("&Copy") + QLatin1Char('\t') +
                       QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    Copy->setEnabled(SelLength() > 0);
    connect(Copy, &QAction::triggered, this, [this] { UserAction([this] { CopyToClipboard(); }); });
    Menu.addSeparator();
    QAction* All =
        Menu.addAction(tr("Select &All") + QLatin1Char('\t') +
                       QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    // Disabled when all is selected already, and for empty text as well, since 0 < 0 is false.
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
    // The caret is hidden and its timer stopped, so an unfocused view has no periodic repaints for
    // blinking.
    FBlinkTimer.stop();
    FCaretShown = false;
    viewport()->update();
}

void TMemoView::timerEvent(QTimerEvent* Event) {
    if (Event->timerId() == FBlinkTimer.timerId()) {
        FCaretShown = !FCaretShown;
        // Just the caret's rectangle, one pixel wider on each side, is repainted. Off screen there
        // is nothing to repaint, but the blink state still alternates.
        const QRect Caret = OffsetRect(CaretPos());
        if (!Caret.isEmpty())
            viewport()->update(Caret.adjusted(-1, 0, 1, 0));
    } else if (Event->timerId() == FDragTimer.timerId()) {
        // Repeats with the last known mouse position until DragTo sees the pointer back inside or
        // the button is released.
        Model().DragScroll(PointOf(FDragPos));
        Changed();
    } else {
        QAbstractScrollArea::timerEvent(Event);
    }
}
