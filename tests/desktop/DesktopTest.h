#pragma once

#include "ChildProcess.h"
#include "LayoutGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct Point {
    int X, Y;
};

struct Rect {
    int X, Y, Width, Height;
    bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const Rect& R) {
    return Out << R.Width << "x" << R.Height << "+" << R.X << "+" << R.Y;
}

inline testing::AssertionResult Contains(const std::string& Text, const std::string& Part) {
    if (Text.find(Part) != std::string::npos)
        return testing::AssertionSuccess() << "\"" << Text << "\" contains \"" << Part << "\"";
    return testing::AssertionFailure() << "\"" << Text << "\" lacks \"" << Part << "\"";
}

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

// Each test gets its own X server on a free display, with openbox as window manager
// unless it names another, and starts the installed program there with a clean
// environment and its own XDG folders. Everything is judged from outside, with the tools
// a user's desktop has. On failure the test's screenshots are kept under the build folder.
class DesktopTest : public testing::Test {
public:
    // A window manager and its configuration file, relative to the XDG config folder it
    // is given.
    struct TWindowManager {
        std::vector<std::string> Command;
        std::string ConfigFile, ConfigText;
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs before the program starts; the place to register programs in the XDG folders.
    virtual void PrepareDesktop() {}
    // The window manager of the session; no command runs the session without one.
    virtual TWindowManager WindowManager() const { return {{"openbox", "--sm-disable"}, {}, {}}; }

    // Variables the program gets on top of a fresh session's, or instead of them.
    std::vector<std::string> ProgramEnv;

public:
    // The X display of this test, such as ":3", and the environment tools get there.
    const std::string& Display() const { return FDisplay; }
    std::vector<std::string> ToolEnv() const;

    const std::string& SessionDir() const { return FSession; }
    std::string ConfigHome() const { return FSession + "/config"; }
    std::string DataHome() const { return FSession + "/data"; }

    ChildProcess& Program() { return FProgram; }
    // The program's top-level window, as an X window id in decimal.
    const std::string& Window() const { return FWindow; }

    // A tool run against this display; a tool that fails throws with what it said.
    std::string Tool(const std::vector<std::string>& Argv) const;
    // The value of a property of the program's window as xprop prints it after "=" or
    // ":"; empty when the window does not have it.
    std::string Property(const std::string& Name) const;
    std::string RootProperty(const std::string& Name) const;

    // Where X says the client area is, and whether it is mapped (xwininfo).
    Rect ClientRect() const;
    bool Viewable() const;
    // The window manager's frame around it: left, right, top, bottom (_NET_FRAME_EXTENTS).
    std::vector<int> FrameExtents() const;
    Rect FrameRect() const;
    Rect ScreenRect() const;
    // Top-level windows of the program that are on screen.
    std::vector<std::string> VisibleProgramWindows() const;

    // Real input through the X server's test extension.
    void Key(const std::vector<std::string>& Keys) const;
    void Type(const std::string& Text) const;
    void Click(Point InClient) const;
    void ClickOnScreen(Point OnScreen) const;
    void ClickCloseBox() const;

    // Another client takes the clipboard with Text and keeps it until someone else takes it.
    void OfferClipboard(const std::string& Text);
    // Runs Action, waits until the program has taken the clipboard over from the client
    // that offered it last (a marker of our own if none is left), and returns what
    // another client then reads from it.
    std::string ClipboardAfter(const std::function<void()>& Action);

    // The pixels of part of the client area, for comparing views.
    std::string Picture(const Rect& InClient) const;
    // Polls until the part of the client area shows something that Accept takes and
    // has stopped changing; false on timeout.
    bool WaitForPicture(const Rect& InClient,
                        const std::function<bool(const std::string&)>& Accept);
    // The window with its frame as a PNG file at Path.
    void SaveWindowPicture(const std::string& Path) const;
    // A picture of the whole screen among the test's screenshots, kept if the test fails.
    void Snapshot(const std::string& Name);

    // Starts the program once more in this session (after it ended).
    void StartProgram();
    // Ends the X server of this session, as the end of a desktop session does.
    void StopXServer() { FXServer.Stop(); }

    static bool WaitUntil(const std::function<bool()>& Condition,
                          std::chrono::milliseconds Timeout = 10s);

    static std::string ArtifactsDir();

private:
    void StartXServer();
    void StartWindowManager();

    std::string FSession;
    std::string FFailureDir;
    std::string FDisplay;
    std::string FWindow;
    std::vector<std::string> FSnapshots;
    ChildProcess FXServer;
    ChildProcess FWindowManager;
    ChildProcess FProgram;
    std::vector<ChildProcess> FClipboardOwners;
};
