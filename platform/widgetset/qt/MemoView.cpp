/*
 * Puts a text view on screen with Qt while FHost decides what each action does. Qt events are
 * turned into the host's own keys, points and scroll steps and passed to FHost; the view in turn
 * gives it character widths, the viewport's size, a painter, scroll bars and a drag timer. Scroll
 * state runs both ways, so FSyncing marks the changes that came from the host and must not be sent
 * back to it. Blinking and accessibility events are handled here, while copying and clicks leave
 * through callbacks.
 */
#include "MemoView.h"

#include "MemoViewAccessible.h"

#include <QAccessible>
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

TMemoView::TMemoView(QWidget* Parent)
    : QAbstractScrollArea(Parent) {
    // A static initialiser runs once per process, so the accessibility factory is registered with
    // the first view and not again with later ones.
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(MemoViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(FactoryInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    // With these two settings Qt does not clear the viewport before a paint: whatever paintEvent
    // leaves undrawn keeps its old or undefined pixels.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &TMemoView::OnScrollAction);
    // While the slider is held, SyncScrollBars leaves its value alone; the release brings it back
    // in line with the host.
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [this] { SyncScrollBars(); });
    verticalScrollBar()->installEventFilter(this);
}

TMemoView::~TMemoView() = default;

void TMemoView::RequestCopy() {
    // The key and the context menu both end here; with no callback set, a copy does nothing.
    if (CopyRequested)
        CopyRequested();
}

// The host's site

namespace {

TMemoPoint PointOf(QPoint Pos) {
    return {Pos.x(), Pos.y()};
}

TMemoModifiers ModifiersOf(Qt::KeyboardModifiers Mods) {
    // The keypad flag counts as known, so an arrow on the keypad acts like the plain one. Any
    // other modifier sets the third field: Ctrl+Alt gives false, true, true.
    const Qt::KeyboardModifiers Known =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier;
    return {bool(Mods & Qt::ShiftModifier), bool(Mods & Qt::ControlModifier), bool(Mods & ~Known)};
}

TMemoKey KeyOf(const QKeyEvent* Event) {
    // The platform's own bindings are tested before the single keys: where Ctrl+Insert is bound to
    // copying, it becomes Copy and not Insert.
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
    // The range goes first because setValue clamps to it: with an old maximum of 100, a new value
    // of 500 would end at 100.
    Bar->setRange(0, State.Max);
    Bar->setPageStep(State.Page);
    Bar->setSingleStep(State.Step);
    if (SetValue)
        Bar->setValue(State.Value);
}

// Draws for the host with the widget's palette, in the state's colour group.
class TQtMemoPainter final : public TMemoPainter {
public:
    // Painter and palette are kept by reference, so this object must not outlive the paint event
    // that makes it.
    TQtMemoPainter(QPainter& Painter, const QPalette& Palette, QPalette::ColorRole Background,
                   int Ascent)
        : FPainter(Painter)
        , FPalette(Palette)
        , FBackground(Background)
        , FAscent(Ascent) {}

    void Fill(double Left, int Top, double Width, int Height, TMemoInk Ink) override {
        FPainter.fillRect(
            QRectF(Left, Top, Width, Height),
            FPalette.brush(Ink == TMemoInk::Background ? FBackground : QPalette::Highlight));
    }
    void DrawRun(double X, int Top, std::string_view Chars, TMemoInk Ink) override {
        FPainter.setPen(FPalette.color(Ink == TMemoInk::HighlightedText ? QPalette::HighlightedText
                                                                        : QPalette::Text));
        // Top is the upper edge of the line, but drawText wants the baseline: a Top of 40 with an
        // ascent of 12 draws at 52.
        FPainter.drawText(QPointF(X, Top + FAscent), MemoDisplayString(Chars));
    }
    // Inverted, as the system caret of an edit control is: it shows over a character's stroke
    // (the stem of an "L" at the start of a line) as well as over the background.
    void DrawCaret(const TMemoRect& Caret) override {
        const QPainter::CompositionMode Mode = FPainter.compositionMode();
        // Difference against white turns each channel into 255 minus itself, so black becomes
        // white and white black. The old mode is put back because later drawing uses the same
        // painter.
        FPainter.setCompositionMode(QPainter::CompositionMode_Difference);
        FPainter.fillRect(QRect(Caret.Left, Caret.Top, 1, Caret.Height), Qt::white);
        FPainter.setCompositionMode(Mode);
    }

private:
    QPainter& FPainter;
    const QPalette& FPalette;
    QPalette::ColorRole FBackground;
    int FAscent;
};

} // namespace

TMemoPoint TMemoView::ViewSize() const {
    return {viewport()->width(), viewport()->height()};
}

void TMemoView::Measure(TMemoLines& Target) {
    // The adjusted font is kept as a member because paintEvent must draw with the one measured
    // here; otherwise the caret and hit testing would drift from the glyphs.
    FFont = font();
    // Without shaping (kerning, ligatures) a line is exactly as wide as its characters' advances
    // added up, which is what wrapping and hit testing count with.
    FFont.setStyleStrategy(QFont::StyleStrategy(FFont.styleStrategy() | QFont::PreferNoShaping));
    FFont.setKerning(false);
    const QFontMetricsF Metrics(FFont);
    std::array<double, 256> Advances;
    // One width per byte value, taken from the character that is displayed for that byte.
    for (int C = 0; C < 256; ++C)
        Advances[C] =
            Metrics.horizontalAdvance(QChar(MemoDisplayChar(static_cast<unsigned char>(C))));
    const QFontMetrics Whole(FFont);
    FAscent = Whole.ascent();
    Target.SetMetrics(Advances, Whole.lineSpacing());
}

// Setting a range can show or hide a bar, which resizes the viewport and so the host's view:
// then the bars are set again from what the host says now.
void TMemoView::SyncScrollBars() {
    // A nested call finds true here and puts true back, so the flag drops only when the outermost
    // call ends. While it is set, scrollContentsBy does not report the bars' new values to the
    // host as the user's scrolling.
    const bool Syncing = std::exchange(FSyncing, true);
    // Showing one bar can take the room that makes the other necessary, so one pass may not be
    // enough. The loop ends once the host's answers match what was just set, or while a layout is
    // pending; the limit of three stops two states from alternating forever.
    for (int Pass = 0; Pass < 3; ++Pass) {
        const TMemoScrollBar Vertical = FHost.VerticalBar();
        const TMemoScrollBar Horizontal = FHost.HorizontalBar();
        // A slider the user is holding keeps its value, or it would be pulled from under the
        // mouse.
        Apply(verticalScrollBar(), Vertical, !verticalScrollBar()->isSliderDown());
        Apply(horizontalScrollBar(), Horizontal, true);
        if (FHost.LayoutPending() ||
            (Vertical == FHost.VerticalBar() && Horizontal == FHost.HorizontalBar()))
            break;
    }
    FSyncing = Syncing;
}

// The caret shows solid where it was put, and screen readers hear where it went.
void TMemoView::CaretOrSelectionChanged(unsigned Changes) {
    // Changes is a set of bits, so a single call can ask for both steps.
    if (Changes & mcCaretPlaced)
        RestartBlink();
    if (Changes & mcCaretOrSelectionMoved)
        NotifySelection();
}

void TMemoView::SetDragTimer(bool On) {
    if (On)
        FDragTimer.start(50, this);
    else
        FDragTimer.stop();
}

void TMemoView::RestartBlink() {
    FCaretShown = true;
    // The flash time covers a whole cycle, on and off: 1000 ms makes the caret toggle every 500.
    // With a time of zero or less the timer stays off and the caret is solid.
    const int Flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && Flash > 0)
        FBlinkTimer.start(Flash / 2, this);
    else
        FBlinkTimer.stop();
    viewport()->update();
}

void TMemoView::NotifySelection() {
    if (!QAccessible::isActive())
        return;
    // The position reported is relative to the top of the visible text and held within it. With
    // 1000 to 3000 visible, a caret at 1200 is reported as 200, one at 5000 as 2000 and one at 40
    // as 0.
    const TMemoPos Base = FHost.TopOffset();
    const TMemoPos Limit = FHost.VisibleEnd();
    QAccessibleTextCursorEvent Event(this, int(std::clamp(FHost.CaretPos(), Base, Limit) - Base));
    QAccessible::updateAccessibility(&Event);
}

// Scrolling and what is on screen

void TMemoView::OnScrollAction(int Action) {
    // Qt sends this signal before the bar takes its new value, so the host can scroll by lines or
    // pages first and the position set at the end replaces the bar's own step.
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
        FHost.Scroll(TMemoScroll::LineDown);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        FHost.Scroll(TMemoScroll::LineUp);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        FHost.Scroll(TMemoScroll::PageDown);
        break;
    case QAbstractSlider::SliderPageStepSub:
        FHost.Scroll(TMemoScroll::PageUp);
        break;
    case QAbstractSlider::SliderToMinimum:
        FHost.Scroll(TMemoScroll::Top);
        break;
    case QAbstractSlider::SliderToMaximum:
        FHost.Scroll(TMemoScroll::Bottom);
        break;
    default:
        return; // a drag arrives as a new value
    }
    // The slider settles where the view went, not where the step alone would put it.
    verticalScrollBar()->setSliderPosition(FHost.VerticalBar().Value);
}

void TMemoView::scrollContentsBy(int Dx, int Dy) {
    // Both directions pass the bar's value as a Thumb position, not the distance moved. During a
    // sync that value came from the host itself, so only the repaint is left to do.
    if (!FSyncing && Dx != 0)
        FHost.ScrollSideways(TMemoScroll::Thumb, horizontalScrollBar()->value());
    if (!FSyncing && Dy != 0)
        FHost.Scroll(TMemoScroll::Thumb, verticalScrollBar()->value());
    if (Dx != 0 || Dy != 0)
        viewport()->update();
}

// Events

bool TMemoView::event(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::ShortcutOverride: {
        // Copy, select-all and the moving keys belong to the focused memo, not to a shortcut.
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent.
        if (TMemoCaret::HandlesKey(KeyOf(Key), ModifiersOf(Key->modifiers()))) {
            Event->accept();
            return true;
        }
        break;
    }
    case QEvent::Show:
        // Layout is brought up to date as the view appears, before the base class handles the
        // event.
        FHost.LayOut();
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
    // A new font changes the widths the layout rests on, so the host must know. Colours are read
    // from the palette at each paint, so a repaint is enough for them.
    if (Event->type() == QEvent::FontChange)
        FHost.FontChanged();
    else if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange)
        viewport()->update();
}

void TMemoView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    FHost.Resized();
}

void TMemoView::paintEvent(QPaintEvent* Event) {
    // Layout comes before the painter is opened, so that what is drawn below is current.
    FHost.LayOut();
    QPainter Painter(viewport());
    Painter.setFont(FFont);
    TQtMemoPainter Drawer(Painter, palette(), backgroundRole(), FAscent);
    const QRect Area = Event->rect();
    // Focus is checked as well as the blink phase, so an unfocused view shows no caret even when
    // the phase is on.
    FHost.Paint(Drawer, {Area.left(), Area.top(), Area.width(), Area.height()},
                FCaretShown && hasFocus());
}

void TMemoView::keyPressEvent(QKeyEvent* Event) {
    // The host only answers that a copy is wanted; the request goes out from here, and the key
    // still counts as taken.
    const TMemoKeyResult Result = FHost.KeyDown(KeyOf(Event), ModifiersOf(Event->modifiers()));
    if (Result == TMemoKeyResult::Copy)
        RequestCopy();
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
    FHost.Press(PointOf(Event->position().toPoint()), Event->modifiers() & Qt::ShiftModifier);
    Event->accept();
}

void TMemoView::mouseMoveEvent(QMouseEvent* Event) {
    // Both conditions matter: the drag must have begun in this view, and the button must still be
    // down.
    if (FHost.Dragging() && (Event->buttons() & Qt::LeftButton)) {
        FHost.DragTo(PointOf(Event->position().toPoint()));
        Event->accept();
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(Event);
}

void TMemoView::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton && FHost.Dragging()) {
        Event->accept();
        // Release stands first in the condition so that it runs even with no Clicked callback;
        // swapped, the host would not hear that the drag ended.
        if (FHost.Release(PointOf(Event->position().toPoint())) && Clicked)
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
    FHost.DoubleClick(PointOf(Event->position().toPoint()));
    Event->accept();
}

void TMemoView::wheelEvent(QWheelEvent* Event) {
    if (Event->modifiers() & Qt::ControlModifier) {
        // Left to the parent, so Ctrl with the wheel does not scroll the text.
        Event->ignore();
        return;
    }
    const int Delta = Event->angleDelta().y();
    if (Delta == 0) {
        QAbstractScrollArea::wheelEvent(Event); // sideways: the horizontal bar
        return;
    }
    // A usual wheel notch is 120 units, so at 3 lines per notch the host gets 360. The product is
    // not divided here, so a fine wheel's step of 30 still arrives, as 90.
    FHost.Wheel(Delta * QApplication::wheelScrollLines());
    Event->accept();
}

void TMemoView::contextMenuEvent(QContextMenuEvent* Event) {
    const TMemoMenu State = FHost.MenuState();
    QMenu Menu(this);
    // The text after the tab only shows the key beside the entry. No shortcut is set on the
    // action, so the key itself still goes through keyPressEvent.
    QAction* Copy =
        Menu.addAction(tr("&Copy") + QLatin1Char('\t') +
                       QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    Copy->setEnabled(State.Copy);
    connect(Copy, &QAction::triggered, this, [this] { RequestCopy(); });
    Menu.addSeparator();
    QAction* All =
        Menu.addAction(tr("Select &All") + QLatin1Char('\t') +
                       QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    All->setEnabled(State.SelectAll);
    connect(All, &QAction::triggered, this, [this] { FHost.SelectAll(); });
    // Blocks until the menu closes, which lets the menu and its actions live on the stack.
    Menu.exec(Event->globalPos());
    Event->accept();
}

// Screen readers follow the caret from where the focus finds it.
void TMemoView::focusInEvent(QFocusEvent* Event) {
    QAbstractScrollArea::focusInEvent(Event);
    // The focus is already here at this point, so the blink timer can start.
    RestartBlink();
    NotifySelection();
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
        const QRect Caret = ToQRect(FHost.CaretRect());
        // Only the caret's strip is repainted, one pixel wider on each side; an empty rectangle
        // means there is nothing to redraw.
        if (!Caret.isEmpty())
            viewport()->update(Caret.adjusted(-1, 0, 1, 0));
    } else if (Event->timerId() == FDragTimer.timerId()) {
        FHost.DragTick();
    } else {
        QAbstractScrollArea::timerEvent(Event);
    }
}
