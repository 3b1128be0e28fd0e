#pragma once

#include "ChildProcess.h"
#include "Desktop.h"
#include "Wait.h"
#include "XServer.h"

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

// Env with each of Vars ("NAME=value") in place of its name's entry, or added.
std::vector<std::string> WithVariables(std::vector<std::string> Env,
                                       const std::vector<std::string>& Vars);

class DesktopSession;

// Everything that happens to a window from its making on, as another client sees it: an xev
// of the test's own on its structure and property events, listening once made.
class WindowWatch {
public:
    WindowWatch(const DesktopSession& Session, const std::string& Window);
    // Whether the events seen so far include What.
    bool Saw(const std::string& What) const;
    // The events seen so far, as xev prints them.
    std::string Events() const;
    void Stop() { FWatcher.Stop(); }

private:
    std::string FLog;
    ChildProcess FWatcher;
};

// A desktop of the test's own: an X server on a free display with openbox as window manager
// unless the test names another, and a session folder for whatever runs there. The program
// under test is started by a subclass; everything is judged from outside, with the tools a
// user's desktop has. On failure the test's screenshots and logs are kept under the build
// folder.
class DesktopSession : public testing::Test {
public:
    using TWindowManager = ::TWindowManager;

protected:
    // The session folder, the X server and the window manager.
    void SetUp() override;
    void TearDown() override;
    // Stops what the session runs beside the program, before the program, the window
    // manager and the X server are stopped.
    virtual void StopSession() {}
    // The window manager of the session; no command runs the session without one.
    virtual TWindowManager WindowManager() const { return {{"openbox", "--sm-disable"}, {}, {}}; }

    // Starts the program under test on this display, its output in program.log, and
    // waits until its top-level window named WindowName is on screen and, where a window
    // manager runs, framed by it and holding the keyboard focus.
    void ShowProgram(ChildProcess::Options Start, const std::string& WindowName);
    // A log in the session folder that a failing test keeps with its screenshots.
    void KeepLogOnFailure(const std::string& Name) { FLogs.push_back(Name); }

public:
    // The X display of this test, such as ":3", and the environment tools get there.
    const std::string& Display() const { return FDisplay; }
    std::vector<std::string> ToolEnv() const;

    const std::string& SessionDir() const { return FSession; }

    ChildProcess& Program() { return FProgram; }
    // What the program has printed so far.
    std::string ProgramOutput() const;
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
    // Waits until the program under test would read Text from the clipboard, as a user who
    // copies something waits to see it before going on; false when it never will.
    virtual bool ClipboardReachedProgram(const std::string&) { return true; }
    // Runs Action and waits until the program has taken the clipboard over from the client
    // that offered it last (a marker of our own if none is left).
    void ClipboardTakenOverBy(const std::function<void()>& Action);
    // The same, and returns what another client then reads from it.
    std::string ClipboardAfter(const std::function<void()>& Action);
    // What another client reads from the clipboard as Target (xclip's choice when empty).
    std::string ReadClipboard(const std::string& Target = {},
                              std::chrono::milliseconds Timeout = 15s) const;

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

    // Ends the X server of this session, as the end of a desktop session does.
    void StopXServer() { FXServer.Stop(); }

    static std::string ArtifactsDir();

private:
    void StartXServer();
    void StartWindowManager();

    std::string FSession;
    std::string FFailureDir;
    std::string FDisplay;
    std::string FWindow;
    std::vector<std::string> FSnapshots;
    std::vector<std::string> FLogs = {"program.log", "wm.log", "xvfb.log"};
    ChildProcess FXServer;
    ChildProcess FWindowManager;
    ChildProcess FProgram;
    std::vector<ChildProcess> FClipboardOwners;
};
