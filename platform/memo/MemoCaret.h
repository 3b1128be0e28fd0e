#pragma once

// A memo's caret and selection, and what the user's keys, clicks, drags and wheel turns do to
// them and to the view, with no toolkit in it: the commands move through the lines
// (TMemoLines) they are given, by characters, words, lines and pages, and keep the caret on
// screen.

#include "MemoLines.h"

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
    Copy // the host has the selection copied to the clipboard
};

// What commands did since the host last asked, so that it acts only when they did.
enum TMemoChange : unsigned {
    mcCaretPlaced = 1,          // the caret was put somewhere: show it solid, blinking from now
    mcCaretOrSelectionMoved = 2 // the caret or the selection moved: tell assistive technology
};

class TMemoCaret {
public:
    // Back to the start, nothing selected (a new text).
    void Reset();

    void SelectAll(const TMemoLines& Lines);
    // Selects Length bytes from Start (both clamped to the text); the caret goes to the end.
    void Select(const TMemoLines& Lines, TMemoPos Start, TMemoPos Length);
    TMemoPos SelStart() const;
    TMemoPos SelLength() const;
    TMemoPos CaretPos() const { return FCaret; }

    // Whether the memo acts on the key, rather than a shortcut of the window.
    static bool HandlesKey(TMemoKey Key, TMemoModifiers Modifiers);
    TMemoKeyResult KeyDown(TMemoLines& Lines, TMemoKey Key, TMemoModifiers Modifiers);
    // Wheel turns, in 120ths of a line: high-resolution wheels send fractions of a notch.
    void Wheel(TMemoLines& Lines, int Delta);
    // The left button pressed, dragged (inside or outside the view), held outside the view
    // (once per tick of the host's timer: one line further that way), or double-clicked.
    void PressAt(TMemoLines& Lines, TMemoPoint Point, bool Extend);
    void DragTo(TMemoLines& Lines, TMemoPoint Point);
    void DragScroll(TMemoLines& Lines, TMemoPoint Point);
    void DoubleClickAt(TMemoLines& Lines, TMemoPoint Point);

    // The TMemoChange flags set since the last call.
    unsigned TakeChanges();

private:
    void MoveCaret(TMemoLines& Lines, TMemoPos Pos, bool Extend, bool KeepX = false);
    void MoveLines(TMemoLines& Lines, TMemoPos Count, bool Extend, bool ScrollToo);
    void SelectWordAt(TMemoLines& Lines, TMemoPos Pos);

    TMemoPos FAnchor = 0;
    TMemoPos FCaret = 0;
    double FCaretX = -1; // the column kept by up and down moves; < 0: take the caret's
    unsigned FChanges = 0;
    int FWheelRest = 0;
};
