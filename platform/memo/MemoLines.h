#pragma once

// A memo's lines for texts of any size, with no toolkit in it: where lines break (at line
// breaks, and with word wrap at the width of the view), which of them are on screen, and where
// each character is drawn.
//
// The host gives it the text's bytes (8-bit; the host keeps them alive), the advance of each
// of the 256 characters and the line height, and the size of the area the text is shown in.
//
// Only the lines on screen are ever laid out. The view's position is the byte offset of its
// first line; lines below are found by wrapping forward from there, lines above by wrapping
// forward from a safe point a bounded distance back. The lines met on the way are kept in a
// chain, so moving down and back up again always shows the same lines.
//
// Nothing is laid out until the host asks for it (EnsureLayout) or a command needs it, so a
// hidden memo can be given many texts cheaply. The getters need the layout done.

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

// A byte offset in the text.
using TMemoPos = std::ptrdiff_t;

struct TMemoPoint {
    int X = 0;
    int Y = 0;
};

struct TMemoRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};

// One screen line: characters [Start, End) are drawn, the next line begins at Next.
// End < Next where a line break (or, at the join of two chains, nothing) is skipped.
struct TMemoLine {
    TMemoPos Start = 0;
    TMemoPos End = 0;
    TMemoPos Next = 0;
    bool Hard = false; // ends with a line break or the end of the text
};

// A run of characters of one row, drawn from X (in view coordinates).
struct TMemoRun {
    TMemoPos From = 0;
    TMemoPos To = 0;
    double X = 0;
    bool Selected = false;
};

// What a row shows across some columns: its characters there, in runs split where the selection
// begins and ends, and where a selected line break is shown as a selected space.
struct TMemoRow {
    int Top = 0;
    std::array<TMemoRun, 3> Runs;
    std::optional<double> SelectedBreakX;
};

class TMemoLines {
public:
    // Room left of each line and above the first one, as in a plain edit control.
    static constexpr int LeftMargin = 2;
    static constexpr int TopMargin = 1;
    // Lines kept around the top one; scrolling further than this lays them out again.
    static constexpr std::size_t KeepLines = 4096;
    static constexpr std::size_t MaxChainLines = 4 * KeepLines;

    TMemoLines();

    // Goes back to the top.
    void SetText(std::string_view Text);
    std::string_view Text() const { return FText; }
    TMemoPos Size() const { return TMemoPos(FText.size()); }
    void SetWordWrap(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetMetrics(const std::array<double, 256>& Advances, int LineHeight);
    // The size in pixels of the area the text is shown in.
    void SetViewSize(int Width, int Height);
    int ViewWidth() const { return FViewWidth; }

    bool LayoutPending() const { return FPending; }
    void EnsureLayout();
    // Counts every change that can move the lines' breaks or the number of rows shown.
    unsigned Generation() const { return FGeneration; }

    // Moving the view down (or up, for a negative Count), to either end, and to the line that
    // holds Offset (at the top, or as near as the end of the text allows).
    void ScrollLines(TMemoPos Count);
    void ScrollToTop();
    void ScrollToEnd();
    void ScrollToOffset(TMemoPos Offset);
    // The least move that shows Offset, sideways too without wrap.
    void ShowOffset(TMemoPos Offset);
    // Without wrap, the view's columns: X pixels are scrolled off to the left.
    int ScrollX() const { return FScrollX; }
    int ScrollXMax() const;
    void SetScrollX(int X);

    // What is on screen: the start of each line shown (the last one may be cut off at the
    // bottom), the end of the last fully shown line, how many lines fit fully and how many
    // are drawn; whether the last line of the text is on screen, at the bottom.
    TMemoPos TopOffset() const;
    std::vector<TMemoPos> VisibleLineStarts() const;
    TMemoPos VisibleEnd() const;
    int FullRows() const;
    int DrawnRows() const;
    bool AtEnd() const;
    // The first line of the last page: the view's place at the end of the text.
    TMemoPos LastPageTop() const;

    // Where a text offset is drawn (its line's rectangle, from the caret's left edge), in
    // view coordinates; empty when the offset is not on screen. And the reverse.
    TMemoRect OffsetRect(TMemoPos Offset) const;
    TMemoPos OffsetAt(TMemoPoint Point) const;
    // The width, in pixels, that lines are wrapped to.
    double WrapWidth() const;

    // Drawing: the rows there are, and what row Index shows across the columns Left to Right
    // (both included) with the bytes [SelFrom, SelTo) selected.
    std::size_t RowCount() const;
    int RowTop(std::size_t Index) const { return TopMargin + int(Index) * FLineHeight; }
    TMemoRow Row(std::size_t Index, int Left, int Right, TMemoPos SelFrom, TMemoPos SelTo) const;
    int LineHeight() const { return FLineHeight; }
    double Advance(char C) const { return FAdvance[static_cast<unsigned char>(C)]; }
    double TextWidth(TMemoPos From, TMemoPos To) const;

    // The chain, for moving the caret by lines: the index of the line that holds Pos (-1 when
    // the chain does not reach it), the top line's index, a line, and the index of the line
    // Count lines from line Index (clamped to the text), laying out the lines between; Index
    // follows its line when lines are added above it.
    std::ptrdiff_t FindLine(TMemoPos Pos) const;
    std::size_t TopIndex() const { return FChain.Top; }
    const TMemoLine& LineAt(std::size_t Index) const { return FChain.Lines[Index]; }
    std::size_t StepLines(std::size_t& Index, TMemoPos Count);
    // Where the caret goes on Line at X pixels from its start, and the last place it can take.
    TMemoPos PosInLine(const TMemoLine& Line, double X) const;
    TMemoPos CaretEnd(const TMemoLine& Line) const;
    bool IsBreak(TMemoPos Pos) const;

    // How many lines are kept laid out.
    std::size_t CachedLineCount() const { return FChain.Lines.size(); }

private:
    // Consecutive lines, as wrapped forward from one another; Top indexes the first one shown.
    struct TChain {
        std::deque<TMemoLine> Lines;
        std::size_t Top = 0;
    };

    bool EndsWithBreak() const;
    TMemoLine LayoutLine(TMemoPos Start) const;
    bool IsLast(const TMemoLine& Line) const;
    TMemoPos AnchorAtOrBefore(TMemoPos Pos) const;

    void ExtendDown(TChain& Chain, std::size_t Index) const;
    std::size_t ExtendUp(TChain& Chain, std::size_t Index, std::size_t Count) const;
    void ResetAt(TChain& Chain, TMemoPos Pos, bool ExactStart) const;
    void ResetAtEnd(TChain& Chain) const;
    void ClampTop(TChain& Chain) const;

    void Invalidate(TMemoPos KeepTop);
    TMemoPos CurrentTop() const;
    void UpdateWidest();
    void ViewChanged();
    void Trim();
    double LineLeft() const { return LeftMargin - FScrollX; }

    std::string_view FText;
    bool FWordWrap = true;
    std::array<double, 256> FAdvance{};
    int FLineHeight = 1;
    int FViewWidth = 0;
    int FViewHeight = 0;

    // The lines on screen, kept in step with the text and the view's size except while
    // FPending: then they are laid out afresh from FPendingTop when next needed.
    TChain FChain;
    bool FPending = true;
    TMemoPos FPendingTop = 0;
    int FLayoutWidth = -1;
    unsigned FGeneration = 0;
    double FWidestLine = 0; // without wrap: the widest line seen, the horizontal range
    int FScrollX = 0;
};
