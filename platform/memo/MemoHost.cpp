#include "MemoHost.h"

#include <utility>

// --- Text and selection ---------------------------------------------------------------------

void TMemoHost::SetText(const String& Text) {
    FText = Text;
    FModel.SetText(FText.View());
    Invalidated();
}

void TMemoHost::SetWordWrap(bool Value) {
    FModel.SetWordWrap(Value);
    Invalidated();
}

void TMemoHost::FontChanged() {
    FMetricsStale = true;
    Invalidated();
}

void TMemoHost::SelectAll() {
    FModel.SelectAll();
    Changed();
}

void TMemoHost::Select(TMemoPos Start, TMemoPos Length) {
    FModel.Select(Start, Length);
    Changed();
}

// --- Keeping the view in step with the model --------------------------------------------------

// A hidden view is told its size only when shown, so the model is told it before each command.
TMemoModel& TMemoHost::Model() {
    if (std::exchange(FMetricsStale, false))
        FSite.Measure(FModel);
    const TMemoPoint Size = FSite.ViewSize();
    FModel.SetViewSize(Size.X, Size.Y);
    return FModel;
}

void TMemoHost::LayOut() {
    if (!Model().LayoutPending())
        return;
    FModel.EnsureLayout();
    FSite.SyncScrollBars();
    FSite.Moved(0);
}

// After a change of text, wrap, font or width. A hidden view (a work buffer, which may be given
// many texts) lays nothing out until it is shown or asked.
void TMemoHost::Invalidated() {
    if (FSite.Shown())
        LayOut();
    FSite.Repaint();
}

void TMemoHost::Resized() {
    const TMemoPoint Size = FSite.ViewSize();
    FModel.SetViewSize(Size.X, Size.Y);
    if (FModel.LayoutPending())
        Invalidated();
    else
        Changed();
}

void TMemoHost::Changed() {
    if (!FModel.LayoutPending())
        FSite.SyncScrollBars();
    FSite.Moved(FModel.TakeChanges());
    FSite.Repaint();
}

// --- Scrolling and keys -----------------------------------------------------------------------

void TMemoHost::ScrollLines(TMemoPos Count) {
    Model().ScrollLines(Count);
    Changed();
}

void TMemoHost::ScrollPages(TMemoPos Count) {
    Model().ScrollPages(Count);
    Changed();
}

void TMemoHost::ScrollToOffset(TMemoPos Offset) {
    Model().ScrollToOffset(Offset);
    Changed();
}

void TMemoHost::Scroll(TMemoScroll Action, int Value) {
    TMemoModel& View = Model();
    switch (Action) {
    case TMemoScroll::LineUp:
        View.ScrollLines(-1);
        break;
    case TMemoScroll::LineDown:
        View.ScrollLines(1);
        break;
    case TMemoScroll::PageUp:
        View.ScrollPages(-1);
        break;
    case TMemoScroll::PageDown:
        View.ScrollPages(1);
        break;
    case TMemoScroll::Top:
        View.ScrollToTop();
        break;
    case TMemoScroll::Bottom:
        View.ScrollToEnd();
        break;
    case TMemoScroll::Thumb:
        View.ScrollToBar(Value);
        break;
    }
    Changed();
}

void TMemoHost::ScrollSideways(TMemoScroll Action, int Value) {
    LayOut();
    const TMemoScrollBar Bar = FModel.HorizontalBar();
    int X = Bar.Value;
    switch (Action) {
    case TMemoScroll::LineUp:
        X -= Bar.Step;
        break;
    case TMemoScroll::LineDown:
        X += Bar.Step;
        break;
    case TMemoScroll::PageUp:
        X -= Bar.Page;
        break;
    case TMemoScroll::PageDown:
        X += Bar.Page;
        break;
    case TMemoScroll::Top:
        X = 0;
        break;
    case TMemoScroll::Bottom:
        X = Bar.Max;
        break;
    case TMemoScroll::Thumb:
        X = Value;
        break;
    }
    FModel.SetScrollX(X);
    Changed();
}

void TMemoHost::Wheel(int Delta) {
    Model().Wheel(Delta);
    Changed();
}

TMemoKeyResult TMemoHost::KeyDown(TMemoKey Key, TMemoModifiers Modifiers) {
    const TMemoKeyResult Result = Model().KeyDown(Key, Modifiers);
    Changed();
    return Result;
}

// --- The mouse --------------------------------------------------------------------------------

void TMemoHost::Press(TMemoPoint Point, bool Extend) {
    Model().PressAt(Point, Extend);
    Changed();
    FDragging = true;
    FDragPos = Point;
}

void TMemoHost::DragTo(TMemoPoint Point) {
    FDragPos = Point;
    const bool Outside = Point.Y < 0 || Point.Y >= FSite.ViewSize().Y;
    if (Outside != FDragTimer) {
        FDragTimer = Outside;
        FSite.SetDragTimer(Outside);
    }
    Model().DragTo(Point);
    Changed();
}

void TMemoHost::DragTick() {
    Model().DragScroll(FDragPos);
    Changed();
}

bool TMemoHost::Release(TMemoPoint Point) {
    if (!FDragging)
        return false;
    EndDrag();
    const TMemoPoint Size = FSite.ViewSize();
    return Point.X >= 0 && Point.Y >= 0 && Point.X < Size.X && Point.Y < Size.Y;
}

void TMemoHost::DoubleClick(TMemoPoint Point) {
    FDragging = false;
    Model().DoubleClickAt(Point);
    Changed();
}

void TMemoHost::EndDrag() {
    FDragging = false;
    if (std::exchange(FDragTimer, false))
        FSite.SetDragTimer(false);
}

// --- What is on screen ----------------------------------------------------------------------

template <class F> auto TMemoHost::Ask(F Question) const {
    if (!FModel.LayoutPending() && !FMetricsStale)
        return Question(FModel);
    TMemoModel Copy = FModel;
    if (FMetricsStale)
        FSite.Measure(Copy);
    const TMemoPoint Size = FSite.ViewSize();
    Copy.SetViewSize(Size.X, Size.Y);
    Copy.EnsureLayout();
    return Question(std::as_const(Copy));
}

TMemoPos TMemoHost::TopOffset() const {
    return Ask([](const TMemoModel& M) { return M.TopOffset(); });
}

std::vector<TMemoPos> TMemoHost::VisibleLineStarts() const {
    return Ask([](const TMemoModel& M) { return M.VisibleLineStarts(); });
}

TMemoPos TMemoHost::VisibleEnd() const {
    return Ask([](const TMemoModel& M) { return M.VisibleEnd(); });
}

int TMemoHost::VisibleLineCount() const {
    return Ask([](const TMemoModel& M) { return M.VisibleLineCount(); });
}

TMemoRect TMemoHost::OffsetRect(TMemoPos Offset) const {
    return Ask([Offset](const TMemoModel& M) { return M.OffsetRect(Offset); });
}

TMemoPos TMemoHost::OffsetAt(TMemoPoint Point) const {
    return Ask([Point](const TMemoModel& M) { return M.OffsetAt(Point); });
}

double TMemoHost::WrapWidth() const {
    return Ask([](const TMemoModel& M) { return M.WrapWidth(); });
}

TMemoRect TMemoHost::CaretRect() const {
    return FModel.LayoutPending() ? TMemoRect{} : FModel.OffsetRect(FModel.CaretPos());
}

// --- Painting -------------------------------------------------------------------------------

void TMemoHost::Paint(TMemoPainter& Painter, const TMemoRect& Area, bool CaretOn) {
    LayOut();
    Painter.Fill(Area.Left, Area.Top, Area.Width, Area.Height, TMemoInk::Background);
    const TMemoModel& View = FModel;
    const int Height = View.LineHeight();
    const int Bottom = Area.Top + Area.Height;
    for (std::size_t Row = 0; Row < View.RowCount(); ++Row) {
        const int Y = View.RowTop(Row);
        if (Y >= Bottom || Y + Height <= Area.Top)
            continue;
        const TMemoRow Shown = View.Row(Row, Area.Left, Area.Left + Area.Width - 1);
        for (const TMemoRun& Run : Shown.Runs) {
            if (Run.From >= Run.To)
                continue;
            const std::string_view Chars =
                FText.View().substr(std::size_t(Run.From), std::size_t(Run.To - Run.From));
            if (Run.Selected) {
                Painter.Fill(Run.X, Y, View.TextWidth(Run.From, Run.To), Height,
                             TMemoInk::Highlight);
                Painter.DrawRun(Run.X, Y, Chars, TMemoInk::HighlightedText);
            } else {
                Painter.DrawRun(Run.X, Y, Chars, TMemoInk::Text);
            }
        }
        // A selected line break shows as a selected space.
        if (Shown.SelectedBreakX)
            Painter.Fill(*Shown.SelectedBreakX, Y, View.Advance(' '), Height, TMemoInk::Highlight);
    }
    if (CaretOn) {
        const TMemoRect Caret = CaretRect();
        if (!Caret.IsEmpty())
            Painter.DrawCaret(Caret);
    }
}
