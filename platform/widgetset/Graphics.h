#pragma once

#include "String.h"

// Colours the layout names; each stands for a role of the desktop's palette, so the
// window follows light and dark themes: clBtnFace is the window colour, clWindow the
// base colour of text pages. Text is drawn in the colour the palette pairs with them.
enum TColor { clDefault, clBtnFace, clWindow };

struct TFont {
    String Name;    // empty: the desktop's font
    int Height = 0; // negative: character height in pixels, as the layout gives it
    bool Bold = false;
};

// A rectangle in pixels, from the top left corner of the parent's client area.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TRect&) const = default;
};
