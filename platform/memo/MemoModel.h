#pragma once

// A read-only memo's layout, scrolling and selection for texts of any size, with no toolkit in
// it: every widget set hosts one and draws what it says.
//
// The host gives it the text's bytes (8-bit; the host keeps them alive), the advance of each
// of the 256 characters and the line height, and the size of the area the text is shown in;
// it hands on the user's keys, clicks and wheel turns as the commands below, and draws the
// rows, the selection and the caret that the model reports.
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

// The keys a memo acts on, as the host maps them from its own events. Copy and SelectAll
// stand for whatever the platform's shortcuts for them are.
enum class TMemoKey {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Copy,
    SelectAll,
    Other
};

struct TMemoModifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Other = false; // Alt, Meta and the like: the memo leaves such keys to the window
};

enum class TMemoKeyResult {
    Ignored, // not the memo's: the host passes it on to the window
    Done,
    Copy // the host puts the selection on the clipboard
};

// What commands did since the host last asked, so that it acts only when they did.
enum TMemoChange : unsigned {
    mcCaretPlaced = 1,   // the caret was put somewhere: show it solid, blinking from now
    mcSelectionMoved = 2 // the caret or the selection moved: tell assistive technology
};

// A scroll bar's state: the range is 0 to Max.
struct TMemoScrollBar {
    int Max = 0;
    int Page = 1;
    int Step = 1;
    int Value = 0;
    bool operator==(const TMemoScrollBar&) const = default;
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

class TMemoModel {
public:
    // Room left of each line and above the first one, as in a plain edit control.
    static constexpr int LeftMargin = 2;
    static constexpr int TopMargin = 1;
    // Lines kept around the top one; scrolling further than this lays them out again.
    static constexpr std::size_t KeepLines = 4096;
    static constexpr std::size_t MaxChainLines = 4 * KeepLines;

    TMemoModel();

    // Clears the selection and goes back to the top.
    void SetText(std::string_view Text);
    std::string_view Text() const { return FText; }
    TMemoPos Size() const { return TMemoPos(FText.size()); }
    void SetWordWrap(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetMetrics(const std::array<double, 256>& Advances, int LineHeight);
    // The size in pixels of the area the text is shown in.
    void SetViewSize(int Width, int Height);

    bool LayoutPending() const { return FPending; }
    void EnsureLayout();

    void SelectAll();
    // Selects Length bytes from Start (both clamped to the text); the caret goes to the end.
    void Select(TMemoPos Start, TMemoPos Length);
    TMemoPos SelStart() const;
    TMemoPos SelLength() const;
    TMemoPos CaretPos() const { return FCaret; }

    // Moving the view.
    void ScrollLines(TMemoPos Count);
    void ScrollPages(TMemoPos Count);
    void ScrollToTop();
    void ScrollToEnd();
    // Brings the line that holds Offset to the top (or as near as the end of the text allows).
    void ScrollToOffset(TMemoPos Offset);
    // The vertical scroll bar's thumb was dragged to Value.
    void ScrollToBar(int Value);
    // The horizontal scroll bar was moved to X.
    void SetScrollX(int X);

    // Whether the memo acts on the key, rather than a shortcut of the window.
    static bool HandlesKey(TMemoKey Key, TMemoModifiers Modifiers);
    TMemoKeyResult KeyDown(TMemoKey Key, TMemoModifiers Modifiers);
    // Wheel turns, in 120ths of a line: high-resolution wheels send fractions of a notch.
    void Wheel(int Delta);
    // The left button pressed, dragged (inside or outside the view), held outside the view
    // (once per tick of the host's timer: one line further that way), or double-clicked.
    void PressAt(TMemoPoint Point, bool Extend);
    void DragTo(TMemoPoint Point);
    void DragScroll(TMemoPoint Point);
    void DoubleClickAt(TMemoPoint Point);

    // The TMemoChange flags set since the last call.
    unsigned TakeChanges();

    // What is on screen: the start of each line shown (the last one may be cut off at the
    // bottom), the end of the last fully shown line, and how many lines fit fully.
    TMemoPos TopOffset() const;
    std::vector<TMemoPos> VisibleLineStarts() const;
    TMemoPos VisibleEnd() const;
    int VisibleLineCount() const { return FullRows(); }

    // Where a text offset is drawn (its line's rectangle, from the caret's left edge), in
    // view coordinates; empty when the offset is not on screen. And the reverse.
    TMemoRect OffsetRect(TMemoPos Offset) const;
    TMemoPos OffsetAt(TMemoPoint Point) const;
    // The width, in pixels, that lines are wrapped to.
    double WrapWidth() const;

    // Drawing: the rows there are, and what row Index shows across the columns Left to Right
    // (both included).
    std::size_t RowCount() const;
    int RowTop(std::size_t Index) const { return TopMargin + int(Index) * FLineHeight; }
    TMemoRow Row(std::size_t Index, int Left, int Right) const;
    int LineHeight() const { return FLineHeight; }
    double Advance(char C) const { return FAdvance[static_cast<unsigned char>(C)]; }
    double TextWidth(TMemoPos From, TMemoPos To) const;

    TMemoScrollBar VerticalBar() const;
    TMemoScrollBar HorizontalBar() const;
    // The vertical bar's range is 32-bit; a longer text maps its bytes onto it.
    static int ToBar(TMemoPos Offset, TMemoPos Size);
    static TMemoPos FromBar(int Value, TMemoPos Size);

    // How many lines are kept laid out.
    std::size_t CachedLineCount() const { return FChain.Lines.size(); }

private:
    // Consecutive lines, as wrapped forward from one another; Top indexes the first one shown.
    struct TChain {
        std::deque<TMemoLine> Lines;
        std::size_t Top = 0;
    };

    bool IsBreak(TMemoPos Pos) const;
    bool EndsWithBreak() const;
    TMemoLine LayoutLine(TMemoPos Start) const;
    bool IsLast(const TMemoLine& Line) const;
    TMemoPos AnchorAtOrBefore(TMemoPos Pos) const;
    TMemoPos CaretEnd(const TMemoLine& Line) const;

    void ExtendDown(TChain& Chain, std::size_t Index) const;
    std::size_t ExtendUp(TChain& Chain, std::size_t Index, std::size_t Count) const;
    void ResetAt(TChain& Chain, TMemoPos Pos, bool ExactStart) const;
    void ResetAtEnd(TChain& Chain) const;
    void ClampTop(TChain& Chain) const;
    std::ptrdiff_t FindLine(TMemoPos Pos) const;

    void Invalidate(TMemoPos KeepTop);
    TMemoPos CurrentTop() const;
    void UpdateEnd();
    void UpdateWidest();
    int ScrollXMax() const;
    void ViewChanged();
    void Trim();

    int FullRows() const;
    int DrawnRows() const;
    double LineLeft() const { return LeftMargin - FScrollX; }
    bool AtEnd() const;
    int BarValue() const;

    void MoveCaret(TMemoPos Pos, bool Extend, bool KeepX = false);
    void MoveLines(TMemoPos Count, bool Extend, bool ScrollToo);
    void EnsureCaretVisible();
    TMemoPos PosInLine(const TMemoLine& Line, double X) const;
    TMemoPos PrevPos(TMemoPos Pos) const;
    TMemoPos NextPos(TMemoPos Pos) const;
    TMemoPos WordLeft(TMemoPos Pos) const;
    TMemoPos WordRight(TMemoPos Pos) const;
    void SelectWordAt(TMemoPos Pos);

    std::string_view FText;
    bool FWordWrap = true;
    TMemoPos FAnchor = 0;
    TMemoPos FCaret = 0;
    double FCaretX = -1; // the column kept by up and down moves; < 0: take the caret's
    unsigned FChanges = 0;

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
    TMemoPos FEndTop = 0; // the top line of the last page
    double FWidestLine = 0;
    int FScrollX = 0;
    int FWheelRest = 0;
};
