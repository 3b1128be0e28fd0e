#pragma once

// What a memo window's host says of the screen, in the window's types.

#include "Win32MemoWindow.h"

// Where a text offset is drawn, in client coordinates; empty when it is not on screen.
inline RECT DrawnAt(const TWin32MemoWindow& Memo, TMemoPos Offset) {
    const TMemoRect Rect = Memo.Host().OffsetRect(Offset);
    return {Rect.Left, Rect.Top, Rect.Left + Rect.Width, Rect.Top + Rect.Height};
}
