#include "MemoHost.h"

#include <utility>

void TMemoHost::SetText(const String& Text) {
    FText = Text;
    FLines.SetText(FText.View());
    FCaret.Reset();
    Invalidated();
}

void TMemoHost::SetWordWrap(bool Value) {
    FLines.SetWordWrap(Value);
    Invalidated();
}

void TMemoHost::FontChanged() {
    // Only marks the metrics, so several font changes on a hidden view cost one measurement, made
    // when Model() next runs.
    FMetricsStale = true;
    Invalidated();
}

void TMemoHost::SelectAll() {
    FCaret.SelectAll(FLines);
    Changed();
}

void TMemoHost::Select(TMemoPos Start, TMemoPos Length) {
    FCaret.Select(FLines, Start, Length);
    Changed();
}

TMemoLines& TMemoHost::Prepared() {
    if (std::exchange(FMetricsStale, false))
        FSite.Measure(FLines);
    const TMemoPoint Size = FSite.ViewSize();
    FLines.SetViewSize(Size.X, Size.Y);
    return FLines;
}

int TMemoHost::LineHeight() {
    return Prepared().LineHeight();
}

void TMemoHost::LayOut() {
    if (!Prepared().LayoutPending())
        return;
    FLines.EnsureLayout();
    FSite.SyncScrollBars();
    FSite.CaretOrSelectionChanged(0);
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
    FLines.SetViewSize(Size.X, Size.Y);
    if (FLines.LayoutPending())
        Invalidated();
    else
        Changed();
}

void TMemoHost::Changed() {
    if (!FLines.LayoutPending())
        FSite.SyncScrollBars();
    FSite.CaretOrSelectionChanged(FCaret.TakeChanges());
    FSite.Repaint();
}

void TMemoHost::ScrollLines(TMemoPos Count) {
    Prepared().ScrollLines(Count);
    Changed();
}

void TMemoHost::ScrollPages(TMemoPos Count) {
    TMemoLines& Lines = Prepared();
    Lines.ScrollLines(Count * Lines.FullRows());
    Changed();
}

void TMemoHost::ScrollToOffset(TMemoPos Offset) {
    Prepared().ScrollToOffset(Offset);
    Changed();
}

void TMemoHost::Scroll(TMemoScroll Action, int Value) {
    TMemoLines& Lines = Prepared();
    switch (Action) {
    case TMemoScroll::LineUp:
        Lines.ScrollLines(-1);
        break;
    case TMemoScroll::LineDown:
        Lines.ScrollLines(1);
        break;
    case TMemoScroll::PageUp:
        Lines.ScrollLines(-Lines.FullRows());
        break;
    case TMemoScroll::PageDown:
        Lines.ScrollLines(Lines.FullRows());
        break;
    case TMemoScroll::Top:
        Lines.ScrollToTop();
        break;
    case TMemoScroll::Bottom:
        Lines.ScrollToEnd();
        break;
    case TMemoScroll::Thumb:
        FBars.ScrollTo(Lines, Value);
        break;
    }
    Changed();
}

void TMemoHost::ScrollSideways(TMemoScroll Action, int Value) {
    LayOut();
    const TMemoScrollBar Bar = FBars.Horizontal(FLines);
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
    FLines.SetScrollX(X);
    Changed();
}

void TMemoHost::Wheel(int Delta) {
    FCaret.Wheel(Prepared(), Delta);
    Changed();
}

TMemoKeyResult TMemoHost::KeyDown(TMemoKey Key, TMemoModifiers Modifiers) {
    const TMemoKeyResult Result = FCaret.KeyDown(Prepared(), Key, Modifiers);
    Changed();
    return Result;
}

void TMemoHost::Press(TMemoPoint Point, bool Extend) {
    FCaret.PressAt(Prepared(), Point, Extend);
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
    FCaret.DragTo(Prepared(), Point);
    Changed();
}

void TMemoHost::DragTick() {
    FCaret.DragScroll(Prepared(), FDragPos);
    Changed();
}

bool TMemoHost::Release(TMemoPoint Point) {
    // Without a drag there is no click to report, as for the release that follows a double click.
    if (!FDragging)
        return false;
    EndDrag();
    const TMemoPoint Size = FSite.ViewSize();
    return Point.X >= 0 && Point.Y >= 0 && Point.X < Size.X && Point.Y < Size.Y;
}

void TMemoHost::DoubleClick(TMemoPoint Point) {
    FDragging = false;
    FCaret.DoubleClickAt(Prepared(), Point);
    Changed();
}

void TMemoHost::EndDrag() {
    FDragging = false;
    // The timer is stopped only if it was started, so EndDrag may be called repeatedly.
    if (std::exchange(FDragTimer, false))
        FSite.SetDragTimer(false);
}

template <class F> auto TMemoHost::Ask(F Question) const {
    if (!FLines.LayoutPending() && !FMetricsStale)
        return Question(FLines);
    TMemoLines Copy = FLines;
    if (FMetricsStale)
        FSite.Measure(Copy);
    const TMemoPoint Size = FSite.ViewSize();
    Copy.SetViewSize(Size.X, Size.Y);
    Copy.EnsureLayout();
    return Question(std::as_const(Copy));
}

TMemoPos TMemoHost::TopOffset() const {
    return Ask([](const TMemoLines& M) { return M.TopOffset(); });
}

std::vector<TMemoPos> TMemoHost::VisibleLineStarts() const {
    return Ask([](const TMemoLines& M) { return M.VisibleLineStarts(); });
}

TMemoPos TMemoHost::VisibleEnd() const {
    return Ask([](const TMemoLines& M) { return M.VisibleEnd(); });
}

int TMemoHost::VisibleLineCount() const {
    return Ask([](const TMemoLines& M) { return M.FullRows(); });
}

TMemoRect TMemoHost::OffsetRect(TMemoPos Offset) const {
    return Ask([Offset](const TMemoLines& M) { return M.OffsetRect(Offset); });
}

TMemoPos TMemoHost::OffsetAt(TMemoPoint Point) const {
    return Ask([Point](const TMemoLines& M) { return M.OffsetAt(Point); });
}

double TMemoHost::WrapWidth() const {
    return Ask([](const TMemoLines& M) { return M.WrapWidth(); });
}

TMemoRect TMemoHost::CaretRect() const {
    return FLines.LayoutPending() ? TMemoRect{} : FLines.OffsetRect(FCaret.CaretPos());
}

void TMemoHost::Paint(TMemoPainter& Painter, const TMemoRect& Area, bool CaretOn) {
    LayOut();
    Painter.Fill(Area.Left, Area.Top, Area.Width, Area.Height, TMemoInk::Background);
    const TMemoLines& View = FLines;
    const int Height = View.LineHeight();
    const int Bottom = Area.Top + Area.Height;
    for (std::size_t Row = 0; Row < View.RowCount(); ++Row) {
        const int Y = View.RowTop(Row);
        if (Y >= Bottom || Y + Height <= Area.Top)
            continue;
        const TMemoRow Shown = View.Row(Row, Area.Left, Area.Left + Area.Width - 1, SelStart(),
                                        SelStart() + SelLength());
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
