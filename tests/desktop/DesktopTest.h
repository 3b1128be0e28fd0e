#pragma once

#include "DesktopSession.h"

// Points inside the controls, in client coordinates, where the window's layout puts them.
namespace At {
constexpr Point Generate{276, 28};
constexpr Point AboutButton{162, 77};
constexpr Point Exit{357, 78};
constexpr Point AllwaysOnTop{242, 78};
constexpr Point Amount{100, 72};
// The preset box lays its five items out column by column, three to a column.
constexpr Point Preset(int Index) {
    return {5 + 8 + (Index / 3) * 65 + 7, 6 + 14 + (Index % 3) * 21 + 10};
}
// The right end of an item's cell, past its caption.
constexpr Point PresetCellEnd(int Index) {
    return {5 + 8 + (Index / 3) * 65 + 60, 6 + 14 + (Index % 3) * 21 + 10};
}
// On the about view, which fills the client area.
constexpr Point AboutText{200, 190};
constexpr Point Visit{270, 29};
} // namespace At

// The text display of the main view, inside its border and left of its scroll bar.
constexpr Rect TextDisplay{5 + 3, 114 + 3, 398 - 6 - 18, 259 - 6};

// Each test gets its own desktop session and starts the installed program there with a
// clean environment and its own XDG folders.
class DesktopTest : public DesktopSession {
protected:
    void SetUp() override;

    // Runs before the program starts; the place to register programs in the XDG folders.
    virtual void PrepareDesktop() {}
    // Variables the program gets on top of a fresh session's, or instead of them.
    std::vector<std::string> ProgramEnv;

public:
    std::string ConfigHome() const { return SessionDir() + "/config"; }
    std::string DataHome() const { return SessionDir() + "/data"; }

    // Starts the program once more in this session (after it ended).
    void StartProgram();
};
