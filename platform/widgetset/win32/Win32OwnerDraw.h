#pragma once

// Inside the Win32 widget set only: what the controls of our own drawing share, the caption
// they draw and the clicks they take on themselves.

#include "String.h"
#include "WidgetSet.h"

#include <windows.h>

// Draws Caption in one line in the middle of Area of Window, greyed while Window is disabled.
void DrawCaption(HDC Dc, HWND Window, RECT Area, HFONT Font, const String& Caption);

// A press and release of the left button inside a window, followed through its mouse
// messages.
class TWin32Click {
public:
    // True when Message to Window completes a click.
    bool Track(HWND Window, UINT Message, LPARAM LParam);
    // For a control that takes the clicks on itself: the left button's messages to Window are
    // taken, and a click is reported to Events. False for other messages.
    bool Take(HWND Window, UINT Message, LPARAM LParam, TWSControlEvents& Events);

private:
    bool FPressed = false;
};
