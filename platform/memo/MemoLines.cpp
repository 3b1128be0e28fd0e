#include "MemoLines.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// How far back a safe place to start wrapping is looked for: far enough that the lines
// found from there have settled into the same breaks as the lines already known.
constexpr TMemoPos BackBytes = 16 * 1024;
// A line never holds more than this many bytes, so laying out one line stays cheap even for
// long runs of spaces or, without word wrap, a text with no line breaks at all.
constexpr TMemoPos MaxLineBytes = 32 * 1024;

inline bool IsSpace(char C) {
    return C == ' ';
}

} // namespace

TMemoLines::TMemoLines() {
    FAdvance.fill(1);
}

void TMemoLines::SetText(std::string_view Text) {
    FText = Text;
    FWidestLine = 0;
    FScrollX = 0;
    Invalidate(0);
}

void TMemoLines::SetWordWrap(bool Value) {
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    FWidestLine = 0;
    FScrollX = 0;
    Invalidate(CurrentTop());
}

void TMemoLines::SetMetrics(const std::array<double, 256>& Advances, int LineHeight) {
    FAdvance = Advances;
    FLineHeight = std::max(1, LineHeight);
    FWidestLine = 0;
    Invalidate(CurrentTop());
}

void TMemoLines::SetViewSize(int Width, int Height) {
    if (Width == FViewWidth && Height == FViewHeight)
        return;
    FViewWidth = Width;
    FViewHeight = Height;
    ++FGeneration;
    if (FPending)
        return;
    if (FWordWrap && Width != FLayoutWidth)
        return Invalidate(CurrentTop());
    ClampTop(FChain);
    ViewChanged();
}

bool TMemoLines::IsBreak(TMemoPos Pos) const {
    const char C = FText[std::size_t(Pos)];
    return C == '\n' || C == '\r';
}

bool TMemoLines::EndsWithBreak() const {
    return Size() > 0 && IsBreak(Size() - 1);
}

TMemoLine TMemoLines::LayoutLine(TMemoPos Start) const {
    const TMemoPos N = Size();
    if (Start >= N)
        return {N, N, N, true};
    const char* P = FText.data();
    const double Width = WrapWidth();
    const bool Wrap = FWordWrap;
    const TMemoPos Limit = std::min(N, Start + MaxLineBytes);
    double X = 0;
    TMemoPos WordStart = -1;
    TMemoPos I = Start;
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
            const TMemoPos Break = WordStart > Start ? WordStart : I;
            return {Start, Break, Break, false};
        }
        X += Advance;
    }
    if (I >= N)
        return {Start, N, N, true};
    return {Start, I, I, false};
}

bool TMemoLines::IsLast(const TMemoLine& Line) const {
    return Line.Next >= Size() && (Line.Start >= Size() || !EndsWithBreak());
}

// A place at or before Pos where a line surely starts (just after a line break), or else where
// a word starts, about BackBytes earlier.
TMemoPos TMemoLines::AnchorAtOrBefore(TMemoPos Pos) const {
    if (Pos <= 0)
        return 0;
    const char* P = FText.data();
    const TMemoPos N = Size();
    const TMemoPos Low = std::max<TMemoPos>(0, Pos - BackBytes);
    for (TMemoPos J = Pos - 1; J >= Low; --J) {
        if (P[J] == '\n')
            return J + 1;
        if (P[J] == '\r') {
            const TMemoPos After = J + 1 < N && P[J + 1] == '\n' ? J + 2 : J + 1;
            if (After <= Pos)
                return After;
        }
    }
    if (Low == 0)
        return 0;
    for (TMemoPos K = Low + 1; K <= Pos; ++K)
        if (IsSpace(P[K - 1]) && !IsSpace(P[K]))
            return K;
    return Low;
}

double TMemoLines::TextWidth(TMemoPos From, TMemoPos To) const {
    const char* P = FText.data();
    double Width = 0;
    for (TMemoPos I = From; I < To; ++I)
        Width += FAdvance[static_cast<unsigned char>(P[I])];
    return Width;
}

// The last place the caret can take on a line: a wrapped line's last offset belongs to the
// next line, so the caret stops before the space (or character) the line was broken after.
TMemoPos TMemoLines::CaretEnd(const TMemoLine& Line) const {
    if (Line.Hard || Line.Next <= Line.Start)
        return Line.End;
    return Line.Next - 1;
}

void TMemoLines::ExtendDown(TChain& Chain, std::size_t Index) const {
    while (Chain.Lines.size() <= Index && !IsLast(Chain.Lines.back()))
        Chain.Lines.push_back(LayoutLine(Chain.Lines.back().Next));
}

// Makes sure Count lines exist above line Index (or the text's first line is reached) and
// returns the line's index afterwards.
std::size_t TMemoLines::ExtendUp(TChain& Chain, std::size_t Index, std::size_t Count) const {
    while (Index < Count && Chain.Lines.front().Start > 0) {
        const TMemoPos First = Chain.Lines.front().Start;
        std::vector<TMemoLine> Block;
        for (TMemoPos Start = AnchorAtOrBefore(First - 1); Start < First;) {
            TMemoLine Line = LayoutLine(Start);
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
void TMemoLines::ResetAt(TChain& Chain, TMemoPos Pos, bool ExactStart) const {
    Pos = std::clamp<TMemoPos>(Pos, 0, Size());
    Chain.Lines.clear();
    Chain.Top = 0;
    if (ExactStart || Pos == 0) {
        Chain.Lines.push_back(LayoutLine(Pos));
    } else {
        for (TMemoPos Start = AnchorAtOrBefore(Pos);;) {
            const TMemoLine Line = LayoutLine(Start);
            Chain.Lines.push_back(Line);
            if (Line.Next > Pos || IsLast(Line))
                break;
            Start = Line.Next;
        }
        Chain.Top = Chain.Lines.size() - 1;
    }
    ClampTop(Chain);
}

void TMemoLines::ResetAtEnd(TChain& Chain) const {
    ResetAt(Chain, Size(), false);
    Chain.Top = Chain.Lines.size() - 1;
    ClampTop(Chain);
}

// Lays out the lines on screen, down to the one a point below the last row hits, and keeps
// the screen full: at the end of the text the last line sits at the bottom, not higher.
void TMemoLines::ClampTop(TChain& Chain) const {
    const std::size_t Rows = FullRows();
    ExtendDown(Chain, Chain.Top + std::size_t(DrawnRows()));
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

void TMemoLines::Trim() {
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
std::ptrdiff_t TMemoLines::FindLine(TMemoPos Pos) const {
    const auto& Lines = FChain.Lines;
    if (Lines.empty() || Pos < Lines.front().Start)
        return -1;
    auto It = std::upper_bound(Lines.begin(), Lines.end(), Pos,
                               [](TMemoPos P, const TMemoLine& L) { return P < L.Start; });
    --It;
    if (Pos < It->Next || IsLast(*It))
        return It - Lines.begin();
    return -1;
}

TMemoPos TMemoLines::CurrentTop() const {
    return FPending ? FPendingTop : FChain.Lines[FChain.Top].Start;
}

void TMemoLines::Invalidate(TMemoPos KeepTop) {
    FPending = true;
    ++FGeneration;
    FPendingTop = KeepTop;
    FChain.Lines.clear();
    FChain.Top = 0;
}

void TMemoLines::EnsureLayout() {
    if (!FPending)
        return;
    FPending = false;
    FLayoutWidth = FViewWidth;
    ResetAt(FChain, FPendingTop, true);
    UpdateWidest();
}

// Without wrap, the widest line seen so far sets the horizontal range.
void TMemoLines::UpdateWidest() {
    if (FWordWrap)
        return;
    const std::size_t Last = std::min(FChain.Lines.size(), FChain.Top + DrawnRows());
    for (std::size_t I = FChain.Top; I < Last; ++I)
        FWidestLine = std::max(FWidestLine, TextWidth(FChain.Lines[I].Start, FChain.Lines[I].End));
    FScrollX = std::clamp(FScrollX, 0, ScrollXMax());
}

int TMemoLines::ScrollXMax() const {
    if (FWordWrap)
        return 0;
    const int Needed = int(std::ceil(FWidestLine)) + 2 * LeftMargin + 1;
    return std::max(0, Needed - FViewWidth);
}

void TMemoLines::ViewChanged() {
    Trim();
    UpdateWidest();
}

int TMemoLines::FullRows() const {
    return std::max(1, (FViewHeight - TopMargin) / FLineHeight);
}

int TMemoLines::DrawnRows() const {
    return std::max(1, (FViewHeight - TopMargin + FLineHeight - 1) / FLineHeight);
}

double TMemoLines::WrapWidth() const {
    // A margin on the left only, as in a plain edit control; a caret after the last
    // character of a full line stands on the last pixel.
    return std::max(1, FViewWidth - LeftMargin);
}

bool TMemoLines::AtEnd() const {
    return IsLast(FChain.Lines.back()) &&
           FChain.Lines.size() <= FChain.Top + std::size_t(FullRows());
}

void TMemoLines::SetScrollX(int X) {
    FScrollX = std::clamp(X, 0, ScrollXMax());
}

void TMemoLines::ScrollLines(TMemoPos Count) {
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

void TMemoLines::ScrollToTop() {
    EnsureLayout();
    if (FChain.Lines.front().Start == 0)
        FChain.Top = 0;
    else
        ResetAt(FChain, 0, true);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoLines::ScrollToEnd() {
    EnsureLayout();
    if (IsLast(FChain.Lines.back()))
        FChain.Top = FChain.Lines.size() - 1;
    else
        ResetAtEnd(FChain);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoLines::ScrollToOffset(TMemoPos Offset) {
    EnsureLayout();
    Offset = std::clamp<TMemoPos>(Offset, 0, Size());
    if (const std::ptrdiff_t Index = FindLine(Offset); Index >= 0)
        FChain.Top = std::size_t(Index);
    else
        ResetAt(FChain, Offset, false);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoLines::ShowOffset(TMemoPos Offset) {
    EnsureLayout();
    const std::ptrdiff_t Index = FindLine(Offset);
    const std::size_t Rows = FullRows();
    if (Index < 0)
        ResetAt(FChain, Offset, false);
    else if (std::size_t(Index) < FChain.Top)
        FChain.Top = std::size_t(Index);
    else if (std::size_t(Index) >= FChain.Top + Rows)
        FChain.Top = std::size_t(Index) + 1 - Rows;
    ClampTop(FChain);
    if (!FWordWrap) {
        const std::ptrdiff_t Line = FindLine(Offset);
        if (Line >= 0) {
            const TMemoLine& L = FChain.Lines[std::size_t(Line)];
            const int X = int(TextWidth(L.Start, std::min(Offset, L.End)));
            const int Room = int(WrapWidth());
            FWidestLine = std::max(FWidestLine, TextWidth(L.Start, L.End));
            UpdateWidest();
            if (X < FScrollX)
                SetScrollX(std::max(0, X - Room / 3));
            else if (X > FScrollX + Room)
                SetScrollX(X - Room * 2 / 3);
        }
    }
    ViewChanged();
}

TMemoPos TMemoLines::TopOffset() const {
    assert(!FPending);
    return FChain.Lines[FChain.Top].Start;
}

std::vector<TMemoPos> TMemoLines::VisibleLineStarts() const {
    std::vector<TMemoPos> Starts;
    for (std::size_t Row = 0; Row < RowCount(); ++Row)
        Starts.push_back(FChain.Lines[FChain.Top + Row].Start);
    return Starts;
}

TMemoPos TMemoLines::VisibleEnd() const {
    assert(!FPending);
    const std::size_t Last = std::min(FChain.Lines.size(), FChain.Top + FullRows()) - 1;
    return FChain.Lines[Last].Next;
}

TMemoRect TMemoLines::OffsetRect(TMemoPos Offset) const {
    assert(!FPending);
    Offset = std::clamp<TMemoPos>(Offset, 0, Size());
    const std::ptrdiff_t Index = FindLine(Offset);
    if (Index < std::ptrdiff_t(FChain.Top) || Index >= std::ptrdiff_t(FChain.Top + DrawnRows()))
        return {};
    const TMemoLine& Line = FChain.Lines[std::size_t(Index)];
    const TMemoPos At = std::min(Offset, Line.End);
    const double X = LineLeft() + TextWidth(Line.Start, At);
    const double W = At < Line.End ? Advance(FText[std::size_t(At)]) : 1;
    return {int(std::floor(X)), RowTop(std::size_t(Index) - FChain.Top),
            std::max(1, int(std::round(W))), FLineHeight};
}

TMemoPos TMemoLines::PosInLine(const TMemoLine& Line, double X) const {
    const char* P = FText.data();
    const TMemoPos End = CaretEnd(Line);
    double Left = 0;
    for (TMemoPos I = Line.Start; I < End; ++I) {
        const double W = FAdvance[static_cast<unsigned char>(P[I])];
        if (X < Left + W / 2)
            return I;
        Left += W;
    }
    return End;
}

// A point below the last row hits the line after it (the chain always holds that one).
TMemoPos TMemoLines::OffsetAt(TMemoPoint Point) const {
    assert(!FPending);
    const int Row = Point.Y < TopMargin ? 0 : (Point.Y - TopMargin) / FLineHeight;
    const std::size_t Index = FChain.Top + std::size_t(std::min(Row, DrawnRows()));
    if (Index >= FChain.Lines.size())
        return Size();
    return PosInLine(FChain.Lines[Index], Point.X - LineLeft());
}

std::size_t TMemoLines::RowCount() const {
    assert(!FPending);
    return std::min(std::size_t(DrawnRows()), FChain.Lines.size() - FChain.Top);
}

TMemoRow TMemoLines::Row(std::size_t Index, int Left, int Right, TMemoPos SelFrom,
                         TMemoPos SelTo) const {
    const TMemoLine& Line = FChain.Lines[FChain.Top + Index];
    const char* P = FText.data();
    // Only the characters inside the columns asked for.
    double X = LineLeft();
    TMemoPos From = Line.Start;
    while (From < Line.End && X + Advance(P[From]) < Left) {
        X += Advance(P[From]);
        ++From;
    }
    TMemoPos To = From;
    double XTo = X;
    while (To < Line.End && XTo <= Right) {
        XTo += Advance(P[To]);
        ++To;
    }
    const TMemoPos A = std::clamp(SelFrom, From, To);
    const TMemoPos B = std::clamp(SelTo, From, To);
    TMemoRow Result;
    Result.Top = RowTop(Index);
    Result.Runs = {{{From, A, X, false},
                    {A, B, X + TextWidth(From, A), true},
                    {B, To, X + TextWidth(From, B), false}}};
    if (To == Line.End && Line.End < Line.Next && SelFrom <= Line.End && SelTo > Line.End)
        Result.SelectedBreakX = XTo;
    return Result;
}

// The first line of the last page: where the view stands at the end of the text.
TMemoPos TMemoLines::LastPageTop() const {
    TChain End;
    ResetAtEnd(End);
    return End.Lines[End.Top].Start;
}

std::size_t TMemoLines::StepLines(std::size_t& Index, TMemoPos Count) {
    if (Count > 0) {
        ExtendDown(FChain, Index + std::size_t(Count));
        return std::min(Index + std::size_t(Count), FChain.Lines.size() - 1);
    }
    Index = ExtendUp(FChain, Index, std::size_t(-Count));
    return Index - std::min(Index, std::size_t(-Count));
}
