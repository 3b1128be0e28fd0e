/*
 * Turns the lines' byte offsets into integer scroll bar states, and a dragged value back into a
 * scroll call. Vertical and ScrollTo both take the current thumb value from Place, so a value just
 * shown is recognised when it comes back. The range's end is cached by EndTop until the lines'
 * generation changes.
 */
#include "MemoScrollBars.h"

#include <algorithm>
#include <climits>

int TMemoScrollBars::ToBar(TMemoPos Offset, TMemoPos Size) {
    if (Size <= INT_MAX)
        return int(Offset);
    // Floating point keeps the product from overflowing: with Size 4 * INT_MAX, an Offset of 2 *
    // INT_MAX gives 1073741823.
    return int(static_cast<long double>(Offset) * INT_MAX / Size);
}

TMemoPos TMemoScrollBars::FromBar(int Value, TMemoPos Size) {
    if (Size <= INT_MAX)
        return Value;
    return TMemoPos(static_cast<long double>(Value) * Size / INT_MAX);
}

TMemoPos TMemoScrollBars::EndTop(const TMemoLines& Lines) const {
    if (!FEndKnown || FEndGeneration != Lines.Generation()) {
        FEndTop = Lines.LastPageTop();
        FEndGeneration = Lines.Generation();
        FEndKnown = true;
    }
    return FEndTop;
}

int TMemoScrollBars::Place(const TMemoLines& Lines) const {
    const int Max = ToBar(EndTop(Lines), Lines.Size());
    if (Lines.AtEnd())
        return Max;
    return std::min(ToBar(Lines.TopOffset(), Lines.Size()), Max);
}

TMemoScrollBar TMemoScrollBars::Vertical(const TMemoLines& Lines) const {
    const TMemoPos Size = Lines.Size();
    const TMemoPos End = EndTop(Lines);
    TMemoScrollBar Bar;
    Bar.Max = ToBar(End, Size);
    Bar.Page = std::max(1, ToBar(std::max<TMemoPos>(1, Size - End), Size));
    Bar.Step = std::max(1, Bar.Page / Lines.FullRows());
    Bar.Value = Place(Lines);
    return Bar;
}

TMemoScrollBar TMemoScrollBars::Horizontal(const TMemoLines& Lines) const {
    TMemoScrollBar Bar;
    Bar.Max = Lines.ScrollXMax();
    Bar.Page = std::max(1, Lines.ViewWidth());
    Bar.Step = std::max(1, int(Lines.Advance('x') * 4));
    Bar.Value = Lines.ScrollX();
    return Bar;
}

void TMemoScrollBars::ScrollTo(TMemoLines& Lines, int Value) const {
    Lines.EnsureLayout();
    // In a long text many offsets share one bar value, so going on would shift the lines to the
    // rounded offset.
    if (Value == Place(Lines))
        return;
    // With a Max of 0, Value 0 must go to the top, not the end.
    if (Value >= Vertical(Lines).Max && Value > 0)
        Lines.ScrollToEnd();
    else if (Value <= 0)
        Lines.ScrollToTop();
    else
        Lines.ScrollToOffset(FromBar(Value, Lines.Size()));
}
