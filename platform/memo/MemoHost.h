#pragma once

// What every widget set's memo does the same, with no toolkit in it: it owns the text and
// composes its parts (the lines, TMemoLines; the scroll bars' mapping, TMemoScrollBars; the
// caret and the commands, TMemoCaret), answers about the lines while the view is hidden, keeps
// the selection and hands it out for the clipboard (shared, not copied), keeps the view in
// step with its parts (lay out, invalidate, changed), turns scroll actions, the drag outside
// the view and the clicks into their commands, says what the context menu offers, and paints
// the rows and runs through a painter.
//
// Each toolkit's memo implements TMemoSite (its window's size, its font's advances, its scroll
// bars, timer and repainting) and TMemoPainter (drawing), translates its own input into the
// host's calls and hands the host out to its widget set; it keeps its menu, its caret's
// blinking and accessibility, and passes the user's copy on as a request.

#include "MemoCaret.h"
#include "MemoLines.h"
#include "MemoScrollBars.h"
#include "String.h"

#include <vector>

// How a character is shown: line breaks and other control characters as spaces. C is the
// byte's character as the toolkit reads the text (Latin-1, or the ANSI code page).
constexpr char16_t MemoShownChar(char16_t C) {
    return C < 0x20 || (C >= 0x7f && C < 0xa0) ? u' ' : C;
}

// What a part of a memo is painted with; each toolkit maps it to its colours.
enum class TMemoInk { Background, Text, Highlight, HighlightedText };

// Draws for one paint, in view coordinates.
class TMemoPainter {
public:
    virtual void Fill(double Left, int Top, double Width, int Height, TMemoInk Ink) = 0;
    // The text's bytes Chars, shown from X with the line's top at Top.
    virtual void DrawRun(double X, int Top, std::string_view Chars, TMemoInk Ink) = 0;
    virtual void DrawCaret(const TMemoRect& Caret) = 0;

protected:
    ~TMemoPainter() = default;
};

// What the host asks of the toolkit's view.
class TMemoSite {
public:
    // The size of the area the text is shown in, now: a hidden view may not have been told.
    virtual TMemoPoint ViewSize() const = 0;
    // Whether the view is shown: only then is a change laid out at once.
    virtual bool Shown() const = 0;
    // Gives Target the advances and line height of the font the text is drawn in.
    virtual void Measure(TMemoLines& Target) = 0;
    // The scroll bars show what the host says (VerticalBar, HorizontalBar).
    virtual void SyncScrollBars() = 0;
    // After a command or a layout, where the caret or the selection may have changed, or the
    // caret's place on screen: Changes are the TMemoChange flags of what the commands did.
    virtual void CaretOrSelectionChanged(unsigned Changes) = 0;
    virtual void Repaint() = 0;
    // Starts or stops the timer whose ticks (DragTick) scroll on while a drag is outside.
    virtual void SetDragTimer(bool On) = 0;

protected:
    ~TMemoSite() = default;
};

// The scroll bars' actions, from either toolkit's bars.
enum class TMemoScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };

// What the context menu offers now.
struct TMemoMenu {
    bool Copy = false;
    bool SelectAll = false;
};

class TMemoHost {
public:
    explicit TMemoHost(TMemoSite& Site)
        : FSite(Site) {}

    // Shares Text; clears the selection and goes back to the top.
    void SetText(const String& Text);
    const String& Text() const { return FText; }
    TMemoPos Size() const { return TMemoPos(FText.Length()); }
    void SetWordWrap(bool Value);
    bool WordWrap() const { return FLines.WordWrap(); }
    // Read-only refuses edits, and the memo takes none either way: as in every multi-line edit
    // control, its caret shows and blinks while it has the focus, read-only or not.
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool ReadOnly() const { return FReadOnly; }
    // The font changed: it is measured again when next needed.
    void FontChanged();

    void SelectAll();
    void Select(TMemoPos Start, TMemoPos Length);
    TMemoPos SelStart() const { return FCaret.SelStart(); }
    TMemoPos SelLength() const { return FCaret.SelLength(); }
    TMemoPos CaretPos() const { return FCaret.CaretPos(); }
    // The selected characters, shared with the text, not copied.
    String SelText() const {
        return FText.Slice(std::size_t(SelStart()), std::size_t(SelLength()));
    }
    TMemoMenu MenuState() const { return {SelLength() > 0, SelLength() < Size()}; }

    // Whether the lines wait to be laid out (a hidden view's, or after a change).
    bool LayoutPending() const { return FLines.LayoutPending(); }
    // Lays out what is pending; the scroll bars follow.
    void LayOut();
    // After a change of the view's size.
    void Resized();
    // After a command: the scroll bars, the caret and the painting follow.
    void Changed();

    void ScrollLines(TMemoPos Count);
    void ScrollPages(TMemoPos Count);
    void ScrollToTop() { Scroll(TMemoScroll::Top); }
    void ScrollToEnd() { Scroll(TMemoScroll::Bottom); }
    void ScrollToOffset(TMemoPos Offset);
    // Value is the thumb's place, for Thumb.
    void Scroll(TMemoScroll Action, int Value = 0);
    // The horizontal bar: up is left; Value is the thumb's place, for Thumb.
    void ScrollSideways(TMemoScroll Action, int Value = 0);
    void Wheel(int Delta);
    TMemoKeyResult KeyDown(TMemoKey Key, TMemoModifiers Modifiers);

    // The left button: pressed, moved while held (inside the view or outside, where the drag
    // timer scrolls on), let go (true: a click that ends inside the view), double-clicked;
    // and a drag broken off (the capture lost, the view disabled).
    void Press(TMemoPoint Point, bool Extend);
    bool Dragging() const { return FDragging; }
    void DragTo(TMemoPoint Point);
    void DragTick();
    bool Release(TMemoPoint Point);
    void DoubleClick(TMemoPoint Point);
    void EndDrag();

    // What is on screen; a hidden view answers from a laid-out copy and stays as it is.
    TMemoPos TopOffset() const;
    std::vector<TMemoPos> VisibleLineStarts() const;
    TMemoPos VisibleEnd() const;
    int VisibleLineCount() const;
    TMemoRect OffsetRect(TMemoPos Offset) const;
    TMemoPos OffsetAt(TMemoPoint Point) const;
    double WrapWidth() const;
    // Where the caret is drawn, as laid out now; empty when it is not on screen.
    TMemoRect CaretRect() const;
    // What the scroll bars show, as laid out now (not while the layout is pending).
    TMemoScrollBar VerticalBar() const { return FBars.Vertical(FLines); }
    TMemoScrollBar HorizontalBar() const { return FBars.Horizontal(FLines); }
    // The font's line height and a character's advance, measured first where the font changed.
    int LineHeight();
    double Advance(char C) const { return FLines.Advance(C); }

    // Paints Area: the background, the rows and runs in it, and the caret where CaretOn (the
    // toolkit's blinking and focus).
    void Paint(TMemoPainter& Painter, const TMemoRect& Area, bool CaretOn);

private:
    // The lines, measured and told the view's size first, for a command: a hidden view is told
    // its size only when shown.
    TMemoLines& Prepared();
    template <class F> auto Ask(F Question) const;
    void Invalidated();

    TMemoSite& FSite;
    String FText;
    TMemoLines FLines;
    TMemoScrollBars FBars;
    TMemoCaret FCaret;
    bool FReadOnly = true;
    bool FMetricsStale = true;
    bool FDragging = false;
    bool FDragTimer = false;
    TMemoPoint FDragPos;
};
