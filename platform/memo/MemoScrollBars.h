#pragma once

// A memo's scroll bars as the lines say them: the vertical bar spans the text's bytes up to the
// first line of the last page, mapped onto the 32-bit range of a toolkit's bar for longer
// texts, and the horizontal one the widest line seen without wrap. A dragged thumb moves the
// lines to the place it stands for.

#include "MemoLines.h"

// A scroll bar's state: the range is 0 to Max.
struct TMemoScrollBar {
    int Max = 0;
    int Page = 1;
    int Step = 1;
    int Value = 0;
    bool operator==(const TMemoScrollBar&) const = default;
};

class TMemoScrollBars {
public:
    // What the bars show for Lines, laid out.
    TMemoScrollBar Vertical(const TMemoLines& Lines) const;
    TMemoScrollBar Horizontal(const TMemoLines& Lines) const;
    // The vertical bar's thumb was dragged to Value.
    void ScrollTo(TMemoLines& Lines, int Value) const;

    // The vertical bar's range is 32-bit; a longer text maps its bytes onto it.
    static int ToBar(TMemoPos Offset, TMemoPos Size);
    static TMemoPos FromBar(int Value, TMemoPos Size);

private:
    TMemoPos EndTop(const TMemoLines& Lines) const;
    int Place(const TMemoLines& Lines) const;

    // The first line of the last page, kept for the lines' generation it was found for: it
    // depends on the text, the width and the height, and finding it lays out a page.
    mutable TMemoPos FEndTop = 0;
    mutable unsigned FEndGeneration = 0;
    mutable bool FEndKnown = false;
};
