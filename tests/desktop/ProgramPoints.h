#pragma once

// Points inside the main window's controls, in client coordinates, where the window's layout
// puts them: the same for the program of either widget set.

#include "DesktopSession.h"
#include "LayoutGeometry.h"

constexpr Point Centre(const Layout::TBox& Box) {
    return {Box.CentreX(), Box.CentreY()};
}

// Points inside the controls, in client coordinates, where the window's layout puts them.
namespace At {
constexpr Point Generate = Centre(Layout::InWindow("btnGenerate"));
constexpr Point AboutButton = Centre(Layout::InWindow("SpeedButton1"));
constexpr Point Exit = Centre(Layout::InWindow("btnClose"));
constexpr Point AllwaysOnTop = Centre(Layout::InWindow("cbxAllwaysTop"));
// In the text, left of the arrow buttons.
constexpr Point Amount = {Layout::InWindow("edtAmount").Left + 22,
                          Layout::InWindow("edtAmount").CentreY()};
// The preset box lays its five items out column by column, three to a column.
constexpr Point Preset(int Index) {
    const Layout::TBox Cell = Layout::InWindowFromPresets(Layout::PresetCells[Index]);
    return {Cell.Left + 7, Cell.CentreY()};
}
// The right end of an item's cell, past its caption.
constexpr Point PresetCellEnd(int Index) {
    const Layout::TBox Cell = Layout::InWindowFromPresets(Layout::PresetCells[Index]);
    return {Cell.Left + 60, Cell.CentreY()};
}
// On the about view, which fills the client area.
constexpr Point AboutText = Centre(Layout::InWindow("Memo1", true));
constexpr Point Visit = Centre(Layout::InWindow("btnURL", true));
} // namespace At

// The text display of the main view, inside its border and left of its scroll bar.
constexpr Rect TextDisplay{
    Layout::InWindow("mmoLorem").Left + 3, Layout::InWindow("mmoLorem").Top + 3,
    Layout::Box("mmoLorem").Width - 6 - 18, Layout::Box("mmoLorem").Height - 6};
