#pragma once

// What a memo view's host says of the screen, in Qt's types.

#include "MemoView.h"

#include <QList>
#include <QRect>

// Where a text offset is drawn, in viewport coordinates; empty when it is not on screen.
inline QRect OffsetRect(const TMemoView& View, TMemoPos Offset) {
    const TMemoRect Rect = View.Host().OffsetRect(Offset);
    return QRect(Rect.Left, Rect.Top, Rect.Width, Rect.Height);
}

// The start of each line shown.
inline QList<qsizetype> LineStarts(const TMemoView& View) {
    const std::vector<TMemoPos> Starts = View.Host().VisibleLineStarts();
    return QList<qsizetype>(Starts.begin(), Starts.end());
}
