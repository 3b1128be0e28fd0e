#pragma once

// Where the main window's layout puts its controls: the one account of the window's
// geometry that every test reads, in pixels at the text height the layout was made for.

#include <string_view>

namespace Layout {

struct TBox {
    int Left, Top, Width, Height;
    constexpr bool Contains(int X, int Y) const {
        return X >= Left && X < Left + Width && Y >= Top && Y < Top + Height;
    }
    constexpr int CentreX() const { return Left + Width / 2; }
    constexpr int CentreY() const { return Top + Height / 2; }
};

struct TPlacement {
    const char* Name;
    const char* Parent;
    TBox Box; // in the parent's client area
};

inline constexpr int ClientWidth = 408;
inline constexpr int ClientHeight = 378;

// Every control as the window starts, in creation order; pnlTop and pnlLorem as their
// alignment places them, pnlInfo where it waits before the about view aligns it.
inline constexpr TPlacement Controls[] = {
    {"pnlTop", "frmLorem", {0, 0, 408, 109}},       {"Label1", "pnlTop", {11, 95, 62, 13}},
    {"SpeedButton1", "pnlTop", {151, 66, 23, 22}},  {"btnGenerate", "pnlTop", {151, 12, 251, 33}},
    {"RadioGroup1", "pnlTop", {5, 6, 140, 82}},     {"btnClose", "pnlTop", {312, 66, 90, 25}},
    {"cbxAllwaysTop", "pnlTop", {194, 70, 97, 17}}, {"pnlLorem", "frmLorem", {0, 109, 408, 269}},
    {"mmoLorem", "pnlLorem", {5, 5, 398, 259}},     {"mmoTemp", "pnlLorem", {32, 41, 185, 89}},
    {"edtAmount", "frmLorem", {78, 61, 60, 22}},    {"pnlInfo", "frmLorem", {234, 255, 370, 226}},
    {"Label2", "pnlInfo", {20, 21, 106, 19}},       {"btnURL", "pnlInfo", {176, 18, 189, 22}},
    {"Memo1", "pnlInfo", {20, 51, 365, 282}},
};

// The about view: pnlInfo fills the client area.
inline constexpr TBox AboutView = {0, 0, ClientWidth, ClientHeight};

// The preset items inside RadioGroup1, column by column, three to a column.
inline constexpr TBox PresetCells[] = {
    {8, 14, 65, 21}, {8, 35, 65, 21}, {8, 56, 65, 21}, {73, 14, 65, 21}, {73, 35, 65, 21}};
// The free cell after them, which edtAmount fills.
inline constexpr TBox SixthCell = {73, 56, 65, 21};

constexpr const TPlacement& Placement(std::string_view Name) {
    for (const TPlacement& P : Controls)
        if (Name == P.Name)
            return P;
    throw "no such control"; // in a constant expression: a compile error
}

constexpr TBox Box(std::string_view Name) {
    return Placement(Name).Box;
}

// A control's box in the client area; on the about view, pnlInfo lies at the origin.
constexpr TBox InWindow(std::string_view Name, bool AboutViewShown = false) {
    TBox Result = Box(Name);
    for (std::string_view Parent = Placement(Name).Parent; Parent != "frmLorem";
         Parent = Placement(Parent).Parent) {
        const TBox Outer = Parent == "pnlInfo" && AboutViewShown ? AboutView : Box(Parent);
        Result.Left += Outer.Left;
        Result.Top += Outer.Top;
    }
    return Result;
}

// A box of the preset box's own coordinates, in the client area.
constexpr TBox InWindowFromPresets(TBox InGroup) {
    const TBox Group = InWindow("RadioGroup1");
    return {Group.Left + InGroup.Left, Group.Top + InGroup.Top, InGroup.Width, InGroup.Height};
}

} // namespace Layout
