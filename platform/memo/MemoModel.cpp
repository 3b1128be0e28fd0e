/*
 * Breaks a text into lines only around the part on screen and at the text's end, so a large text
 * need not be laid out as a whole. The lines in use form a chain of neighbours with the index of
 * the top one; commands extend the chain or rebuild it elsewhere, then clamp the top and trim what
 * lies far away. A change that makes the breaks invalid drops the chain and remembers the top
 * offset, from which EnsureLayout() builds it again. Scrolling and caret commands call that
 * themselves, while the geometry questions expect it done. Changes of caret and selection gather
 * as flags until TakeChanges() fetches them.
 */
#include "MemoModel.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace {

// How far back a safe place to start wrapping is looked for: far enough that the lines
// found from there have settled into the same breaks as the lines already known.
constexpr TMemoPos BackBytes = 16 * 1024;
// A line never holds more than this many bytes, so laying out one line stays cheap even for
// long runs of spaces or, without word wrap, a text with no line breaks at all.
constexpr TMemoPos MaxLineBytes = 32 * 1024;
// How many bytes a word is looked for when a double click or Ctrl+arrow needs one.
constexpr TMemoPos MaxWordBytes = 64 * 1024;

// Only the blank counts: a tab is wrapped and selected as part of a word.
inline bool IsSpace(char C) {
    return C == ' ';
}

} // namespace

TMemoModel::TMemoModel() {
    // Gives every byte a width before the first SetMetrics, so that a layout made by then still
    // works.
    FAdvance.fill(1);
}

// --- Text and selection ---------------------------------------------------------------------

void TMemoModel::SetText(std::string_view Text) {
    FText = Text;
    FAnchor = FCaret = 0;
    // A negative value means that no column is remembered; the next move up or down takes it from
    // the caret.
    FCaretX = -1;
    FWidestLine = 0;
    FScrollX = 0;
    Invalidate(0);
}

void TMemoModel::SetWordWrap(bool Value) {
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    FWidestLine = 0;
    FScrollX = 0;
    // CurrentTop() is read before Invalidate clears the chain, so the same byte stays at the top
    // of the view.
    Invalidate(CurrentTop());
}

void TMemoModel::SetMetrics(const std::array<double, 256>& Advances, int LineHeight) {
    FAdvance = Advances;
    // FullRows and DrawnRows divide by the line height, so it must not be zero.
    FLineHeight = std::max(1, LineHeight);
    FWidestLine = 0;
    Invalidate(CurrentTop());
}

void TMemoModel::SetViewSize(int Width, int Height) {
    if (Width == FViewWidth && Height == FViewHeight)
        return;
    FViewWidth = Width;
    FViewHeight = Height;
    // The new size is stored already and EnsureLayout will use it; there is no chain to adjust
    // yet.
    if (FPending)
        return;
    // Only a width other than the one the lines were wrapped for changes the breaks. Without wrap,
    // or with only a new height, the lines stay and just the last page, the top and the horizontal
    // range are worked out again.
    if (FWordWrap && Width != FLayoutWidth)
        return Invalidate(CurrentTop());
    UpdateEnd();
    ClampTop(FChain);
    ViewChanged();
}

void TMemoModel::SelectAll() {
    FAnchor = 0;
    FCaret = Size();
    FCaretX = -1;
    FChanges |= mcSelectionMoved;
}

void TMemoModel::Select(TMemoPos Start, TMemoPos Length) {
    // Start is clamped first, so that the room left for Length cannot be negative: in a text of 10
    // bytes, Select(8, 5) puts the anchor at 8 and the caret at 10.
    Start = std::clamp<TMemoPos>(Start, 0, Size());
    Length = std::clamp<TMemoPos>(Length, 0, Size() - Start);
    FAnchor = Start;
    FCaret = Start + Length;
    FCaretX = -1;
    FChanges |= mcSelectionMoved;
}

TMemoPos TMemoModel::SelStart() const {
    // The caret may stand on either side of the anchor: anchor 9 and caret 4 give a start of 4 and
    // a length of 5.
    return std::min(FAnchor, FCaret);
}

TMemoPos TMemoModel::SelLength() const {
    return std::abs(FCaret - FAnchor);
}

unsigned TMemoModel::TakeChanges() {
    const unsigned Changes = FChanges;
    FChanges = 0;
    return Changes;
}

// --- Lines ----------------------------------------------------------------------------------

bool TMemoModel::IsBreak(TMemoPos Pos) const {
    // Pos must be inside the text; callers check this first.
    const char C = FText[std::size_t(Pos)];
    return C == '\n' || C == '\r';
}

bool TMemoModel::EndsWithBreak() const {
    return Size() > 0 && IsBreak(Size() - 1);
}

// Walks the bytes from Start and adds up their advances. The line shows Start to End, the next one
// begins at Next, and the bytes between are its line break. Hard is true when a break or the end
// of the text ended it, false when it was wrapped or cut by length.
TMemoLine TMemoModel::LayoutLine(TMemoPos Start) const {
    const TMemoPos N = Size();
    // The empty line after a final line break, or the single line of an empty text.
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
        // A CR followed by LF is one break: in "a\r\nb" the first line shows 0 to 1 and the next
        // starts at 3. A CR alone ends a line as well.
        if (C == '\r')
            return {Start, I, I + 1 < N && P[I + 1] == '\n' ? I + 2 : I + 1, true};
        const double Advance = FAdvance[C];
        if (IsSpace(P[I])) { // spaces hang past the margin and never force a break
            X += Advance;
            continue;
        }
        // The test I > Start leaves at least one character on each line, however narrow the view,
        // so Next moves on and the loops over lines end.
        const bool Overflows = Wrap && I > Start && X + Advance > Width;
        if (I > Start && IsSpace(P[I - 1])) {
            // The first character of a new word does not fit, so the line ends right before it,
            // after the hanging spaces.
            if (Overflows)
                return {Start, I, I, false};
            WordStart = I;
        } else if (Overflows) {
            // Back to the start of this word, unless it is the line's first: then it breaks here.
            const TMemoPos Break = WordStart > Start ? WordStart : I;
            // With a width of 5 and advances of 1, "aaa bbb" overflows at offset 5; the last word
            // began at 4, so the line is 0 to 4 and "bbb" goes to the next one.
            return {Start, Break, Break, false};
        }
        X += Advance;
    }
    if (I >= N)
        return {Start, N, N, true};
    // The byte limit was reached before the text's end, so the line is cut here without a break.
    return {Start, I, I, false};
}

bool TMemoModel::IsLast(const TMemoLine& Line) const {
    // A text that ends with a break has one more, empty line. In "a\n" the line from 0 has Next =
    // 2, the text's size, but is not the last; the empty one at 2 is.
    return Line.Next >= Size() && (Line.Start >= Size() || !EndsWithBreak());
}

// A place at or before Pos where a line surely starts (just after a line break), or else where
// a word starts, about BackBytes earlier.
TMemoPos TMemoModel::AnchorAtOrBefore(TMemoPos Pos) const {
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
            // Fails when Pos lies between a CR and its LF, as the line after them starts beyond
            // Pos; the search then goes on further back.
            if (After <= Pos)
                return After;
        }
    }
    // The search reached the start of the text, which starts a line as surely as a break does.
    if (Low == 0)
        return 0;
    for (TMemoPos K = Low + 1; K <= Pos; ++K)
        if (IsSpace(P[K - 1]) && !IsSpace(P[K]))
            return K;
    return Low;
}

double TMemoModel::TextWidth(TMemoPos From, TMemoPos To) const {
    const char* P = FText.data();
    double Width = 0;
    // Adds nothing when From is not below To. The cost grows with the span, which MaxLineBytes
    // bounds for a single line.
    for (TMemoPos I = From; I < To; ++I)
        Width += FAdvance[static_cast<unsigned char>(P[I])];
    return Width;
}

// The last place the caret can take on a line: a wrapped line's last offset belongs to the
// next line, so the caret stops before the space (or character) the line was broken after.
TMemoPos TMemoModel::CaretEnd(const TMemoLine& Line) const {
    if (Line.Hard || Line.Next <= Line.Start)
        return Line.End;
    // For a wrapped line from 0 to 4 this gives 3, because FindLine counts offset 4 to the next
    // line.
    return Line.Next - 1;
}

void TMemoModel::ExtendDown(TChain& Chain, std::size_t Index) const {
    // The chain must not be empty. Afterwards it either holds Index or ends with the text's last
    // line, so callers still have to check its size.
    while (Chain.Lines.size() <= Index && !IsLast(Chain.Lines.back()))
        Chain.Lines.push_back(LayoutLine(Chain.Lines.back().Next));
}

// Makes sure Count lines exist above line Index (or the text's first line is reached) and
// returns the line's index afterwards.
std::size_t TMemoModel::ExtendUp(TChain& Chain, std::size_t Index, std::size_t Count) const {
    while (Index < Count && Chain.Lines.front().Start > 0) {
        const TMemoPos First = Chain.Lines.front().Start;
        std::vector<TMemoLine> Block;
        // Lines cannot be found backwards, so wrapping starts at an earlier place and runs forward
        // until it meets the known lines. Asking from First - 1 makes the start lie before First,
        // so each round adds at least one line.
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
        // Lines were put in front, so the top and the caller's index move by the same amount and
        // still mean the same lines. With Index 0, Count 3 and a block of 10, the result is 10.
        Chain.Top += Block.size();
        Index += Block.size();
    }
    return Index;
}

// A new chain around Pos: Pos itself starts the top line when ExactStart, otherwise the top
// line is the one that holds Pos when wrapping from a safe place before it.
void TMemoModel::ResetAt(TChain& Chain, TMemoPos Pos, bool ExactStart) const {
    Pos = std::clamp<TMemoPos>(Pos, 0, Size());
    Chain.Lines.clear();
    Chain.Top = 0;
    if (ExactStart || Pos == 0) {
        // No lines above are laid out here; ExtendUp adds them when something needs them.
        Chain.Lines.push_back(LayoutLine(Pos));
    } else {
        for (TMemoPos Start = AnchorAtOrBefore(Pos);;) {
            const TMemoLine Line = LayoutLine(Start);
            Chain.Lines.push_back(Line);
            // The test for the last line is needed when Pos is the text's size, which no line's
            // Next exceeds.
            if (Line.Next > Pos || IsLast(Line))
                break;
            Start = Line.Next;
        }
        Chain.Top = Chain.Lines.size() - 1;
    }
    ClampTop(Chain);
}

void TMemoModel::ResetAtEnd(TChain& Chain) const {
    ResetAt(Chain, Size(), false);
    // Starts from the last line at the top; ClampTop then moves up until the page is full.
    Chain.Top = Chain.Lines.size() - 1;
    ClampTop(Chain);
}

// Lays out the lines on screen, down to the one a point below the last row hits, and keeps
// the screen full: at the end of the text the last line sits at the bottom, not higher.
void TMemoModel::ClampTop(TChain& Chain) const {
    const std::size_t Rows = FullRows();
    ExtendDown(Chain, Chain.Top + std::size_t(DrawnRows()));
    // If the chain goes on past the rows below the top, the screen is full and the top needs no
    // change.
    if (!IsLast(Chain.Lines.back()))
        return;
    const std::size_t Last = Chain.Lines.size() - 1;
    if (Chain.Top > Last)
        Chain.Top = Last;
    if (Last < Chain.Top + Rows - 1) {
        // Need is the number of rows that would stay empty. With 10 full rows and both Top and
        // Last at 50 it is 9, so Top becomes 41 and rows 41 to 50 fill the view.
        const std::size_t Need = Chain.Top + Rows - 1 - Last;
        Chain.Top = ExtendUp(Chain, Chain.Top, Need);
        // A text shorter than a page has fewer lines above than needed; the top then stops at 0.
        Chain.Top -= std::min(Need, Chain.Top);
    }
}

void TMemoModel::Trim() {
    auto& Lines = FChain.Lines;
    // Cuts only once the lines above the top exceed a limit, not after every scroll. Indexes into
    // the chain change here, so an index taken before must not be used afterwards. KeepLines must
    // not exceed MaxChainLines, or the unsigned subtraction could wrap.
    if (FChain.Top > MaxChainLines) {
        const std::size_t Drop = FChain.Top - KeepLines;
        Lines.erase(Lines.begin(), Lines.begin() + std::ptrdiff_t(Drop));
        FChain.Top -= Drop;
    }
    // Counted from the new Top, so this has to follow the cut at the front.
    const std::size_t Keep = FChain.Top + KeepLines + std::size_t(DrawnRows());
    if (Lines.size() > Keep + MaxChainLines)
        Lines.erase(Lines.begin() + std::ptrdiff_t(Keep), Lines.end());
}

// The index of the chain's line that holds Pos, or -1 when the chain does not reach it.
std::ptrdiff_t TMemoModel::FindLine(TMemoPos Pos) const {
    const auto& Lines = FChain.Lines;
    if (Lines.empty() || Pos < Lines.front().Start)
        return -1;
    // Finds the first line that starts after Pos; the one before it is the candidate. The check
    // above makes sure there is one to step back to.
    auto It = std::upper_bound(Lines.begin(), Lines.end(), Pos,
                               [](TMemoPos P, const TMemoLine& L) { return P < L.Start; });
    --It;
    // The last line also takes the offset at the text's end. Offsets inside a line break belong to
    // the line that the break ends.
    if (Pos < It->Next || IsLast(*It))
        return It - Lines.begin();
    return -1;
}

// --- Layout state and scroll bars -------------------------------------------------------------

TMemoPos TMemoModel::CurrentTop() const {
    // While pending there is no chain, so the remembered offset is returned; several changes in a
    // row thus keep the same top.
    return FPending ? FPendingTop : FChain.Lines[FChain.Top].Start;
}

void TMemoModel::Invalidate(TMemoPos KeepTop) {
    FPending = true;
    FPendingTop = KeepTop;
    FChain.Lines.clear();
    FChain.Top = 0;
}

void TMemoModel::EnsureLayout() {
    if (!FPending)
        return;
    FPending = false;
    // Remembers the width these breaks are made for, which SetViewSize compares with a new one.
    FLayoutWidth = FViewWidth;
    // The kept offset starts the top line exactly, even where wrapping from further back would
    // have put the break elsewhere.
    ResetAt(FChain, FPendingTop, true);
    UpdateEnd();
    UpdateWidest();
}

// The vertical bar spans the text's bytes up to the first line of the last page, which
// depends on the text, the width and the height.
void TMemoModel::UpdateEnd() {
    // Uses a chain of its own, so finding the last page does not move the view.
    TChain End;
    ResetAtEnd(End);
    FEndTop = End.Lines[End.Top].Start;
}

// Without wrap, the widest line seen so far sets the horizontal range.
void TMemoModel::UpdateWidest() {
    if (FWordWrap)
        return;
    // Measures only the rows on screen, so the range grows as wider lines come into view. It does
    // not shrink on scrolling back, but starts anew with a new text, wrap mode or font metrics.
    const std::size_t Last = std::min(FChain.Lines.size(), FChain.Top + DrawnRows());
    for (std::size_t I = FChain.Top; I < Last; ++I)
        FWidestLine = std::max(FWidestLine, TextWidth(FChain.Lines[I].Start, FChain.Lines[I].End));
    // A wider view lowers the maximum, so the old position may now lie past it.
    FScrollX = std::clamp(FScrollX, 0, ScrollXMax());
}

int TMemoModel::ScrollXMax() const {
    if (FWordWrap)
        return 0;
    const int Needed = int(std::ceil(FWidestLine)) + 2 * LeftMargin + 1;
    return std::max(0, Needed - FViewWidth);
}

void TMemoModel::ViewChanged() {
    Trim();
    UpdateWidest();
}

int TMemoModel::FullRows() const {
    return std::max(1, (FViewHeight - TopMargin) / FLineHeight);
}

int TMemoModel::DrawnRows() const {
    return std::max(1, (FViewHeight - TopMargin + FLineHeight - 1) / FLineHeight);
}

double TMemoModel::WrapWidth() const {
    // A margin on the left only, as in a plain edit control; a caret after the last
    // character of a full line stands on the last pixel.
    return std::max(1, FViewWidth - LeftMargin);
}

bool TMemoModel::AtEnd() const {
    // True when the last line stands within the full rows, not merely in a row cut off at the
    // bottom.
    return IsLast(FChain.Lines.back()) &&
           FChain.Lines.size() <= FChain.Top + std::size_t(FullRows());
}

int TMemoModel::ToBar(TMemoPos Offset, TMemoPos Size) {
    if (Size <= INT_MAX)
        return int(Offset);
    // Scales offsets to what an int can hold, in long double because the product could overflow an
    // integer. For a size of 4294967294, twice INT_MAX, offset 3000000000 becomes 1500000000, and
    // FromBar turns it back.
    return int(static_cast<long double>(Offset) * INT_MAX / Size);
}

TMemoPos TMemoModel::FromBar(int Value, TMemoPos Size) {
    if (Size <= INT_MAX)
        return Value;
    return TMemoPos(static_cast<long double>(Value) * Size / INT_MAX);
}

int TMemoModel::BarValue() const {
    const int Max = ToBar(FEndTop, Size());
    // The top line may start at another byte than FEndTop, as lines wrapped from different places
    // can break differently; at the end the bar must still stand at its maximum.
    if (AtEnd())
        return Max;
    return std::min(ToBar(TopOffset(), Size()), Max);
}

TMemoScrollBar TMemoModel::VerticalBar() const {
    TMemoScrollBar Bar;
    Bar.Max = ToBar(FEndTop, Size());
    // The page is the size of the last page in bytes. With 1000 bytes, FEndTop at 900 and 10 full
    // rows, Max is 900, Page 100 and Step 10; both are kept at 1 or more.
    Bar.Page = std::max(1, ToBar(std::max<TMemoPos>(1, Size() - FEndTop), Size()));
    Bar.Step = std::max(1, Bar.Page / FullRows());
    Bar.Value = BarValue();
    return Bar;
}

TMemoScrollBar TMemoModel::HorizontalBar() const {
    TMemoScrollBar Bar;
    Bar.Max = ScrollXMax();
    Bar.Page = std::max(1, FViewWidth);
    Bar.Step = std::max(1, int(FAdvance['x'] * 4));
    Bar.Value = FScrollX;
    return Bar;
}

void TMemoModel::SetScrollX(int X) {
    // With word wrap the maximum is 0, so the view stays at the left.
    FScrollX = std::clamp(X, 0, ScrollXMax());
}

// --- Scrolling --------------------------------------------------------------------------------

void TMemoModel::ScrollLines(TMemoPos Count) {
    EnsureLayout();
    const std::size_t Rows = FullRows();
    if (Count > 0) {
        // A page more than Count is laid out, so that the end of the text is seen in time to limit
        // the top.
        ExtendDown(FChain, FChain.Top + std::size_t(Count) + Rows);
        std::size_t MaxTop = FChain.Lines.size() - 1;
        if (IsLast(FChain.Lines.back()))
            MaxTop = FChain.Lines.size() > Rows ? FChain.Lines.size() - Rows : 0;
        // With 50 lines and 10 rows MaxTop is 40, so 5 lines down from 38 ends at 40. The outer
        // max keeps a scroll down from moving the view up.
        FChain.Top = std::max(FChain.Top, std::min(FChain.Top + std::size_t(Count), MaxTop));
    } else if (Count < 0) {
        const auto Up = std::size_t(-Count);
        // ExtendUp may put lines in front, so the index it returns replaces the old top before the
        // subtraction.
        FChain.Top = ExtendUp(FChain, FChain.Top, Up);
        FChain.Top -= std::min(FChain.Top, Up);
    }
    ClampTop(FChain);
    ViewChanged();
}

void TMemoModel::ScrollPages(TMemoPos Count) {
    ScrollLines(Count * FullRows());
}

void TMemoModel::ScrollToTop() {
    EnsureLayout();
    // Known lines are used again if they reach back to the start; otherwise a new chain is built
    // there, without the lines between.
    if (FChain.Lines.front().Start == 0)
        FChain.Top = 0;
    else
        ResetAt(FChain, 0, true);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoModel::ScrollToEnd() {
    EnsureLayout();
    if (IsLast(FChain.Lines.back()))
        FChain.Top = FChain.Lines.size() - 1;
    else
        ResetAtEnd(FChain);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoModel::ScrollToOffset(TMemoPos Offset) {
    EnsureLayout();
    Offset = std::clamp<TMemoPos>(Offset, 0, Size());
    // Within the known lines the breaks stay as they are, and the line holding Offset goes to the
    // top. Further away a new chain is built around it.
    if (const std::ptrdiff_t Index = FindLine(Offset); Index >= 0)
        FChain.Top = std::size_t(Index);
    else
        ResetAt(FChain, Offset, false);
    ClampTop(FChain);
    ViewChanged();
}

void TMemoModel::ScrollToBar(int Value) {
    EnsureLayout();
    // The bar's present value moves nothing. Without this, a bar that reports the value it was
    // just given could shift the top, since scaling and the end position do not map back exactly.
    if (Value == BarValue())
        return;
    // Value > 0 matters when the whole text fits and Max is 0: value 0 then means the top.
    if (Value >= VerticalBar().Max && Value > 0)
        ScrollToEnd();
    else if (Value <= 0)
        ScrollToTop();
    else
        ScrollToOffset(FromBar(Value, Size()));
}

TMemoPos TMemoModel::TopOffset() const {
    assert(!FPending);
    return FChain.Lines[FChain.Top].Start;
}

std::vector<TMemoPos> TMemoModel::VisibleLineStarts() const {
    std::vector<TMemoPos> Starts;
    for (std::size_t Row = 0; Row < RowCount(); ++Row)
        Starts.push_back(FChain.Lines[FChain.Top + Row].Start);
    return Starts;
}

TMemoPos TMemoModel::VisibleEnd() const {
    assert(!FPending);
    // Counts full rows only, unlike VisibleLineStarts, which includes a row cut off at the bottom.
    const std::size_t Last = std::min(FChain.Lines.size(), FChain.Top + FullRows()) - 1;
    return FChain.Lines[Last].Next;
}

// --- Geometry -------------------------------------------------------------------------------

TMemoRect TMemoModel::OffsetRect(TMemoPos Offset) const {
    assert(!FPending);
    Offset = std::clamp<TMemoPos>(Offset, 0, Size());
    const std::ptrdiff_t Index = FindLine(Offset);
    // Also catches the -1 of an offset outside the chain, since Top is at least 0.
    if (Index < std::ptrdiff_t(FChain.Top) || Index >= std::ptrdiff_t(FChain.Top + DrawnRows()))
        return {};
    const TMemoLine& Line = FChain.Lines[std::size_t(Index)];
    // An offset inside a line break is shown at the end of its line: in "a\r\nb" offset 2 has the
    // place of offset 1.
    const TMemoPos At = std::min(Offset, Line.End);
    const double X = LineLeft() + TextWidth(Line.Start, At);
    const double W = At < Line.End ? Advance(FText[std::size_t(At)]) : 1;
    return {int(std::floor(X)), RowTop(std::size_t(Index) - FChain.Top),
            std::max(1, int(std::round(W))), FLineHeight};
}

TMemoPos TMemoModel::PosInLine(const TMemoLine& Line, double X) const {
    const char* P = FText.data();
    const TMemoPos End = CaretEnd(Line);
    double Left = 0;
    for (TMemoPos I = Line.Start; I < End; ++I) {
        const double W = FAdvance[static_cast<unsigned char>(P[I])];
        // The nearer edge of a character wins. With characters 10 wide, X = 4 gives the place
        // before the first and X = 6 the one after it; a negative X gives the line's start.
        if (X < Left + W / 2)
            return I;
        Left += W;
    }
    return End;
}

// A point below the last row hits the line after it (the chain always holds that one).
TMemoPos TMemoModel::OffsetAt(TMemoPoint Point) const {
    assert(!FPending);
    const int Row = Point.Y < TopMargin ? 0 : (Point.Y - TopMargin) / FLineHeight;
    // However far below the view the point is, it hits at most the line after the drawn rows, so a
    // drag goes on line by line.
    const std::size_t Index = FChain.Top + std::size_t(std::min(Row, DrawnRows()));
    if (Index >= FChain.Lines.size())
        return Size();
    return PosInLine(FChain.Lines[Index], Point.X - LineLeft());
}

std::size_t TMemoModel::RowCount() const {
    assert(!FPending);
    return std::min(std::size_t(DrawnRows()), FChain.Lines.size() - FChain.Top);
}

TMemoRow TMemoModel::Row(std::size_t Index, int Left, int Right) const {
    const TMemoLine& Line = FChain.Lines[FChain.Top + Index];
    const char* P = FText.data();
    // Only the characters inside the columns asked for.
    double X = LineLeft();
    TMemoPos From = Line.Start;
    // Skips characters that end left of the area while adding up their widths, so X is right for
    // the first one kept. A long unwrapped line then yields only its visible part.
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
    const TMemoPos SelFrom = SelStart();
    const TMemoPos SelTo = SelFrom + SelLength();
    // Clamping both ends to the visible part keeps the three runs in order without special cases.
    // For bytes 0 to 10 with 3 to 6 selected they are 0-3, 3-6 and 6-10; with no selection the
    // middle one is empty.
    const TMemoPos A = std::clamp(SelFrom, From, To);
    const TMemoPos B = std::clamp(SelTo, From, To);
    TMemoRow Result;
    Result.Top = RowTop(Index);
    Result.Runs = {{{From, A, X, false},
                    {A, B, X + TextWidth(From, A), true},
                    {B, To, X + TextWidth(From, B), false}}};
    // Only a line with a real break has End below Next, so wrapped lines show no selected space.
    // The break must also be in the part asked for and inside the selection.
    if (To == Line.End && Line.End < Line.Next && SelFrom <= Line.End && SelTo > Line.End)
        Result.SelectedBreakX = XTo;
    return Result;
}

// --- Caret ----------------------------------------------------------------------------------

TMemoPos TMemoModel::PrevPos(TMemoPos Pos) const {
    if (Pos <= 0)
        return 0;
    // CR and LF are passed in one step, so the caret does not stop between them: in "a\r\nb" this
    // goes from 3 to 1, and NextPos goes from 1 to 3.
    if (Pos >= 2 && FText[std::size_t(Pos - 1)] == '\n' && FText[std::size_t(Pos - 2)] == '\r')
        return Pos - 2;
    return Pos - 1;
}

TMemoPos TMemoModel::NextPos(TMemoPos Pos) const {
    if (Pos >= Size())
        return Size();
    if (FText[std::size_t(Pos)] == '\r' && Pos + 1 < Size() && FText[std::size_t(Pos + 1)] == '\n')
        return Pos + 2;
    return Pos + 1;
}

TMemoPos TMemoModel::WordLeft(TMemoPos Pos) const {
    const char* P = FText.data();
    const TMemoPos Low = std::max<TMemoPos>(0, Pos - MaxWordBytes);
    // Passes spaces and breaks first, then the word before them: in "one two" it goes from 4 to 0,
    // and from 6 to 4. Low limits both loops together.
    while (Pos > Low && (IsSpace(P[Pos - 1]) || IsBreak(Pos - 1)))
        --Pos;
    while (Pos > Low && !IsSpace(P[Pos - 1]) && !IsBreak(Pos - 1))
        --Pos;
    return Pos;
}

TMemoPos TMemoModel::WordRight(TMemoPos Pos) const {
    const char* P = FText.data();
    const TMemoPos High = std::min(Size(), Pos + MaxWordBytes);
    // The mirror image of WordLeft: it leaves the word first and then the spaces, so the caret
    // lands on the start of the next word. In "one two" it goes from 0 to 4.
    while (Pos < High && !IsSpace(P[Pos]) && !IsBreak(Pos))
        ++Pos;
    while (Pos < High && (IsSpace(P[Pos]) || IsBreak(Pos)))
        ++Pos;
    return Pos;
}

void TMemoModel::SelectWordAt(TMemoPos Pos) {
    if (Size() == 0)
        return;
    const char* P = FText.data();
    // A click after the last character takes that character's word.
    if (Pos >= Size())
        Pos = Size() - 1;
    if (IsBreak(Pos))
        return Select(Pos, 0);
    // A run of spaces is selected like a word, as between two words.
    const bool Space = IsSpace(P[Pos]);
    // Grows the selection over characters of the same kind as the one hit, stopping at line
    // breaks: in "ab  cd" offset 2 selects 2 to 4.
    auto Same = [&](TMemoPos I) { return !IsBreak(I) && IsSpace(P[I]) == Space; };
    TMemoPos Start = Pos, End = Pos + 1;
    while (Start > 0 && Pos - Start < MaxWordBytes && Same(Start - 1))
        --Start;
    while (End < Size() && End - Pos < MaxWordBytes && Same(End))
        ++End;
    FAnchor = Start;
    FCaret = End;
    FCaretX = -1;
    EnsureCaretVisible();
    FChanges |= mcCaretPlaced | mcSelectionMoved;
}

void TMemoModel::MoveCaret(TMemoPos Pos, bool Extend, bool KeepX) {
    FCaret = std::clamp<TMemoPos>(Pos, 0, Size());
    if (!Extend)
        FAnchor = FCaret;
    // Any move that is not up or down forgets the column; MoveLines passes KeepX to hold on to it.
    if (!KeepX)
        FCaretX = -1;
    EnsureCaretVisible();
    FChanges |= mcCaretPlaced | mcSelectionMoved;
}

void TMemoModel::EnsureCaretVisible() {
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
        // Looked up again, as ClampTop may have put lines in front and so shifted the index.
        const std::ptrdiff_t Line = FindLine(FCaret);
        if (Line >= 0) {
            const TMemoLine& L = FChain.Lines[std::size_t(Line)];
            const int X = int(TextWidth(L.Start, std::min(FCaret, L.End)));
            const int Room = int(WrapWidth());
            // The caret's line is counted into the range first, because SetScrollX would otherwise
            // clamp to a range too short to reach the caret.
            FWidestLine = std::max(FWidestLine, TextWidth(L.Start, L.End));
            UpdateWidest();
            // Scrolls further than the edge, so that the next few moves need no scrolling: with
            // Room 300 and the caret at 900, coming from the left, the view starts at 700.
            if (X < FScrollX)
                SetScrollX(std::max(0, X - Room / 3));
            else if (X > FScrollX + Room)
                SetScrollX(X - Room * 2 / 3);
        }
    }
    ViewChanged();
}

// Up and down (and a page at a time) keep the caret's column; with ScrollToo the view moves
// by the same number of lines.
void TMemoModel::MoveLines(TMemoPos Count, bool Extend, bool ScrollToo) {
    EnsureLayout();
    std::ptrdiff_t Index = FindLine(FCaret);
    if (Index < 0 || std::size_t(Index) < FChain.Top ||
        std::size_t(Index) >= FChain.Top + FullRows()) {
        if (Extend) { // a selection grows from where it is
            EnsureCaretVisible();
            Index = FindLine(FCaret);
        } else { // after scrolling away, moving goes on from what is on screen
            Index = std::ptrdiff_t(FChain.Top);
            // Both ends go to the top line at the remembered column, or at its left edge when none
            // is remembered.
            FCaret = FAnchor = PosInLine(FChain.Lines[FChain.Top], std::max(0.0, FCaretX));
        }
    }
    std::size_t Line = std::size_t(Index);
    // The column is taken once and kept over further moves, so passing a short line does not lose
    // it.
    if (FCaretX < 0) {
        const TMemoLine& L = FChain.Lines[Line];
        FCaretX = TextWidth(L.Start, std::min(FCaret, L.End));
    }
    std::size_t Target;
    if (Count > 0) {
        ExtendDown(FChain, Line + std::size_t(Count));
        Target = std::min(Line + std::size_t(Count), FChain.Lines.size() - 1);
    } else {
        // Lines added in front shift the caret's line, so its index is taken anew before Target is
        // worked out from it.
        Line = ExtendUp(FChain, Line, std::size_t(-Count));
        Target = Line - std::min(Line, std::size_t(-Count));
    }
    // Fixed as an offset before scrolling, since ScrollLines may trim the chain and make the
    // indexes stale.
    const TMemoPos Pos = PosInLine(FChain.Lines[Target], FCaretX);
    if (ScrollToo)
        ScrollLines(TMemoPos(Target) - TMemoPos(Line));
    MoveCaret(Pos, Extend, true);
}

// --- Commands -------------------------------------------------------------------------------

bool TMemoModel::HandlesKey(TMemoKey Key, TMemoModifiers Modifiers) {
    // These two are taken with any modifiers, so they are tested before the modifiers are.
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

TMemoKeyResult TMemoModel::KeyDown(TMemoKey Key, TMemoModifiers Modifiers) {
    EnsureLayout();
    const bool Shift = Modifiers.Shift;
    const bool Ctrl = Modifiers.Ctrl;
    // Only reported to the caller, as the model has no access to a clipboard.
    if (Key == TMemoKey::Copy || (Key == TMemoKey::Insert && Ctrl && !Shift))
        return TMemoKeyResult::Copy;
    if (Key == TMemoKey::SelectAll) {
        SelectAll();
        return TMemoKeyResult::Done;
    }
    if (!HandlesKey(Key, Modifiers))
        return TMemoKeyResult::Ignored; // Enter, Tab, Escape and typing go on to the window
    // Bringing the caret into view first makes sure that FindLine finds its line. The reference
    // points into the chain, so it must be read before anything changes the chain.
    auto CaretLine = [this]() -> const TMemoLine& {
        EnsureCaretVisible();
        return FChain.Lines[std::size_t(FindLine(FCaret))];
    };
    switch (Key) {
    case TMemoKey::Left:
        // A plain arrow with a selection drops it and goes to its near end, without moving one
        // character further.
        if (!Shift && SelLength() > 0)
            MoveCaret(SelStart(), false);
        else
            MoveCaret(Ctrl ? WordLeft(FCaret) : PrevPos(FCaret), Shift);
        break;
    case TMemoKey::Right:
        if (!Shift && SelLength() > 0)
            MoveCaret(SelStart() + SelLength(), false);
        else
            MoveCaret(Ctrl ? WordRight(FCaret) : NextPos(FCaret), Shift);
        break;
    case TMemoKey::Up:
        if (Ctrl)
            ScrollLines(-1);
        else
            MoveLines(-1, Shift, false);
        break;
    case TMemoKey::Down:
        if (Ctrl)
            ScrollLines(1);
        else
            MoveLines(1, Shift, false);
        break;
    case TMemoKey::PageUp:
        MoveLines(-TMemoPos(FullRows()), Shift, true);
        break;
    case TMemoKey::PageDown:
        MoveLines(FullRows(), Shift, true);
        break;
    case TMemoKey::Home:
        if (Ctrl)
            MoveCaret(0, Shift);
        else
            MoveCaret(CaretLine().Start, Shift);
        break;
    case TMemoKey::End:
        if (Ctrl)
            MoveCaret(Size(), Shift);
        else
            MoveCaret(CaretEnd(CaretLine()), Shift);
        break;
    default:
        break;
    }
    return TMemoKeyResult::Done;
}

void TMemoModel::Wheel(int Delta) {
    FWheelRest += Delta;
    // Keeps what does not make a whole line for the next call: three deltas of 50 scroll 0, 0 and
    // 1 line up and leave 30. Division rounds toward zero, so negative deltas work the same way.
    const int Lines = FWheelRest / 120;
    FWheelRest -= Lines * 120;
    if (Lines != 0)
        ScrollLines(-Lines);
}

void TMemoModel::PressAt(TMemoPoint Point, bool Extend) {
    EnsureLayout();
    MoveCaret(OffsetAt(Point), Extend);
}

void TMemoModel::DragTo(TMemoPoint Point) {
    EnsureLayout();
    MoveCaret(OffsetAt(Point), true);
}

void TMemoModel::DragScroll(TMemoPoint Point) {
    // Scrolls before asking for the offset, so that the point hits a line newly brought in and the
    // selection grows with each tick.
    ScrollLines(Point.Y < 0 ? -1 : 1);
    MoveCaret(OffsetAt(Point), true);
}

void TMemoModel::DoubleClickAt(TMemoPoint Point) {
    EnsureLayout();
    SelectWordAt(OffsetAt(Point));
}
