#include "MemoCaret.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// How many bytes a word is looked for when a double click or Ctrl+arrow needs one.
constexpr TMemoPos MaxWordBytes = 64 * 1024;

inline bool IsSpace(char C) {
    return C == ' ';
}

// The caret's neighbours: a CR LF pair is one step.
TMemoPos PrevPos(const TMemoLines& Lines, TMemoPos Pos) {
    const std::string_view Text = Lines.Text();
    if (Pos <= 0)
        return 0;
    if (Pos >= 2 && Text[std::size_t(Pos - 1)] == '\n' && Text[std::size_t(Pos - 2)] == '\r')
        return Pos - 2;
    return Pos - 1;
}

TMemoPos NextPos(const TMemoLines& Lines, TMemoPos Pos) {
    const std::string_view Text = Lines.Text();
    if (Pos >= Lines.Size())
        return Lines.Size();
    if (Text[std::size_t(Pos)] == '\r' && Pos + 1 < Lines.Size() &&
        Text[std::size_t(Pos + 1)] == '\n')
        return Pos + 2;
    return Pos + 1;
}

// Ctrl+Left and Ctrl+Right: to the start of the word before, and of the next one.
TMemoPos WordLeft(const TMemoLines& Lines, TMemoPos Pos) {
    const char* P = Lines.Text().data();
    const TMemoPos Low = std::max<TMemoPos>(0, Pos - MaxWordBytes);
    while (Pos > Low && (IsSpace(P[Pos - 1]) || Lines.IsBreak(Pos - 1)))
        --Pos;
    while (Pos > Low && !IsSpace(P[Pos - 1]) && !Lines.IsBreak(Pos - 1))
        --Pos;
    return Pos;
}

TMemoPos WordRight(const TMemoLines& Lines, TMemoPos Pos) {
    const char* P = Lines.Text().data();
    const TMemoPos High = std::min(Lines.Size(), Pos + MaxWordBytes);
    while (Pos < High && !IsSpace(P[Pos]) && !Lines.IsBreak(Pos))
        ++Pos;
    while (Pos < High && (IsSpace(P[Pos]) || Lines.IsBreak(Pos)))
        ++Pos;
    return Pos;
}

} // namespace

void TMemoCaret::Reset() {
    FAnchor = FCaret = 0;
    FCaretX = -1;
}

void TMemoCaret::SelectAll(const TMemoLines& Lines) {
    FAnchor = 0;
    FCaret = Lines.Size();
    FCaretX = -1;
    FChanges |= mcCaretOrSelectionMoved;
}

void TMemoCaret::Select(const TMemoLines& Lines, TMemoPos Start, TMemoPos Length) {
    Start = std::clamp<TMemoPos>(Start, 0, Lines.Size());
    Length = std::clamp<TMemoPos>(Length, 0, Lines.Size() - Start);
    FAnchor = Start;
    FCaret = Start + Length;
    FCaretX = -1;
    FChanges |= mcCaretOrSelectionMoved;
}

TMemoPos TMemoCaret::SelStart() const {
    return std::min(FAnchor, FCaret);
}

TMemoPos TMemoCaret::SelLength() const {
    return std::abs(FCaret - FAnchor);
}

unsigned TMemoCaret::TakeChanges() {
    return std::exchange(FChanges, 0);
}

void TMemoCaret::SelectWordAt(TMemoLines& Lines, TMemoPos Pos) {
    const TMemoPos Size = Lines.Size();
    if (Size == 0)
        return;
    const char* P = Lines.Text().data();
    if (Pos >= Size)
        Pos = Size - 1;
    if (Lines.IsBreak(Pos))
        return Select(Lines, Pos, 0);
    // A run of spaces is selected like a word, as between two words.
    const bool Space = IsSpace(P[Pos]);
    auto Same = [&](TMemoPos I) { return !Lines.IsBreak(I) && IsSpace(P[I]) == Space; };
    TMemoPos Start = Pos, End = Pos + 1;
    while (Start > 0 && Pos - Start < MaxWordBytes && Same(Start - 1))
        --Start;
    while (End < Size && End - Pos < MaxWordBytes && Same(End))
        ++End;
    FAnchor = Start;
    FCaret = End;
    FCaretX = -1;
    Lines.ShowOffset(FCaret);
    FChanges |= mcCaretPlaced | mcCaretOrSelectionMoved;
}

void TMemoCaret::MoveCaret(TMemoLines& Lines, TMemoPos Pos, bool Extend, bool KeepX) {
    FCaret = std::clamp<TMemoPos>(Pos, 0, Lines.Size());
    if (!Extend)
        FAnchor = FCaret;
    if (!KeepX)
        FCaretX = -1;
    Lines.ShowOffset(FCaret);
    FChanges |= mcCaretPlaced | mcCaretOrSelectionMoved;
}

// Up and down (and a page at a time) keep the caret's column; with ScrollToo the view moves
// by the same number of lines.
void TMemoCaret::MoveLines(TMemoLines& Lines, TMemoPos Count, bool Extend, bool ScrollToo) {
    Lines.EnsureLayout();
    std::ptrdiff_t Index = Lines.FindLine(FCaret);
    const std::size_t Top = Lines.TopIndex();
    if (Index < 0 || std::size_t(Index) < Top ||
        std::size_t(Index) >= Top + std::size_t(Lines.FullRows())) {
        if (Extend) { // a selection grows from where it is
            Lines.ShowOffset(FCaret);
            Index = Lines.FindLine(FCaret);
        } else { // after scrolling away, moving goes on from what is on screen
            Index = std::ptrdiff_t(Top);
            FCaret = FAnchor = Lines.PosInLine(Lines.LineAt(Top), std::max(0.0, FCaretX));
        }
    }
    std::size_t Line = std::size_t(Index);
    if (FCaretX < 0) {
        const TMemoLine& L = Lines.LineAt(Line);
        FCaretX = Lines.TextWidth(L.Start, std::min(FCaret, L.End));
    }
    const std::size_t Target = Lines.StepLines(Line, Count);
    const TMemoPos Pos = Lines.PosInLine(Lines.LineAt(Target), FCaretX);
    if (ScrollToo)
        Lines.ScrollLines(TMemoPos(Target) - TMemoPos(Line));
    MoveCaret(Lines, Pos, Extend, true);
}

bool TMemoCaret::HandlesKey(TMemoKey Key, TMemoModifiers Modifiers) {
    if (Key == TMemoKey::Copy || Key == TMemoKey::SelectAll)
        return true;
    if (Modifiers.Other)
        return false;
    switch (Key) {
    case TMemoKey::Insert:
        return Modifiers.Ctrl && !Modifiers.Shift;
    case TMemoKey::Other:
        return false;
    default:
        return true;
    }
}

TMemoKeyResult TMemoCaret::KeyDown(TMemoLines& Lines, TMemoKey Key, TMemoModifiers Modifiers) {
    Lines.EnsureLayout();
    const bool Shift = Modifiers.Shift;
    const bool Ctrl = Modifiers.Ctrl;
    if (Key == TMemoKey::Copy || (Key == TMemoKey::Insert && Ctrl && !Shift))
        return TMemoKeyResult::Copy;
    if (Key == TMemoKey::SelectAll) {
        SelectAll(Lines);
        return TMemoKeyResult::Done;
    }
    if (!HandlesKey(Key, Modifiers))
        return TMemoKeyResult::Ignored; // Enter, Tab, Escape and typing go on to the window
    auto CaretLine = [&]() -> const TMemoLine& {
        Lines.ShowOffset(FCaret);
        return Lines.LineAt(std::size_t(Lines.FindLine(FCaret)));
    };
    const TMemoPos Page = Lines.FullRows();
    switch (Key) {
    case TMemoKey::Left:
        if (!Shift && SelLength() > 0)
            MoveCaret(Lines, SelStart(), false);
        else
            MoveCaret(Lines, Ctrl ? WordLeft(Lines, FCaret) : PrevPos(Lines, FCaret), Shift);
        break;
    case TMemoKey::Right:
        if (!Shift && SelLength() > 0)
            MoveCaret(Lines, SelStart() + SelLength(), false);
        else
            MoveCaret(Lines, Ctrl ? WordRight(Lines, FCaret) : NextPos(Lines, FCaret), Shift);
        break;
    case TMemoKey::Up:
    case TMemoKey::Down: {
        const TMemoPos Step = Key == TMemoKey::Up ? -1 : 1;
        if (Ctrl)
            Lines.ScrollLines(Step);
        else
            MoveLines(Lines, Step, Shift, false);
        break;
    }
    case TMemoKey::PageUp:
        MoveLines(Lines, -Page, Shift, true);
        break;
    case TMemoKey::PageDown:
        MoveLines(Lines, Page, Shift, true);
        break;
    case TMemoKey::Home:
        MoveCaret(Lines, Ctrl ? 0 : CaretLine().Start, Shift);
        break;
    case TMemoKey::End:
        MoveCaret(Lines, Ctrl ? Lines.Size() : Lines.CaretEnd(CaretLine()), Shift);
        break;
    default:
        break;
    }
    return TMemoKeyResult::Done;
}

void TMemoCaret::Wheel(TMemoLines& Lines, int Delta) {
    FWheelRest += Delta;
    const int Steps = FWheelRest / 120;
    FWheelRest -= Steps * 120;
    if (Steps != 0)
        Lines.ScrollLines(-Steps);
}

void TMemoCaret::PressAt(TMemoLines& Lines, TMemoPoint Point, bool Extend) {
    Lines.EnsureLayout();
    MoveCaret(Lines, Lines.OffsetAt(Point), Extend);
}

void TMemoCaret::DragTo(TMemoLines& Lines, TMemoPoint Point) {
    Lines.EnsureLayout();
    MoveCaret(Lines, Lines.OffsetAt(Point), true);
}

void TMemoCaret::DragScroll(TMemoLines& Lines, TMemoPoint Point) {
    Lines.ScrollLines(Point.Y < 0 ? -1 : 1);
    MoveCaret(Lines, Lines.OffsetAt(Point), true);
}

void TMemoCaret::DoubleClickAt(TMemoLines& Lines, TMemoPoint Point) {
    Lines.EnsureLayout();
    SelectWordAt(Lines, Lines.OffsetAt(Point));
}
