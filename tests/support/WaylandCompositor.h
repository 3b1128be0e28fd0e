#pragma once

// A Wayland compositor of the test's own without a screen: sway (a wlroots compositor, which
// offers data-control), with or without Xwayland, or weston (which does not). Sway refuses to run
// as root: where the tests run as root, the compositor runs as the unprivileged user nobody, in a
// runtime folder made for it, and so do the X clients under its Xwayland, which answers its own
// user only. The Wayland clients run as the tests do, with a runtime folder of their own and the
// compositor's socket named by its path.

#include "ChildProcess.h"

#include <string>
#include <vector>

class TWaylandCompositor {
public:
    enum class TKind { Sway, SwayWithXwayland, Weston };

    explicit TWaylandCompositor(TKind Kind);
    ~TWaylandCompositor();
    TWaylandCompositor(const TWaylandCompositor&) = delete;
    TWaylandCompositor& operator=(const TWaylandCompositor&) = delete;

    // The folder of this session: its runtime folder, the clients' home and their logs, and the
    // compositor's (compositor.log; weston's with the protocol).
    const std::string& Dir() const { return FDir; }
    // A Wayland client's environment in this session.
    std::vector<std::string> Env() const;
    // Runs a Wayland client of the session to its end.
    RunResult Run(const std::vector<std::string>& Argv,
                  std::chrono::milliseconds Timeout = 30s) const;
    // The X display of Xwayland, where it runs.
    const std::string& XDisplay() const { return FXDisplay; }
    // An X client's start under Xwayland: Argv as the compositor's user, on its X display.
    ChildProcess::Options XClient(const std::vector<std::string>& Argv) const;
    // Runs an X client under Xwayland to its end.
    RunResult RunX(const std::vector<std::string>& Argv,
                   std::chrono::milliseconds Timeout = 30s) const;
    // Asks sway through its IPC (swaymsg with Arguments); its answer.
    std::string Sway(const std::vector<std::string>& Arguments) const;
    // Presses Keys, as wtype takes them ("-M alt -k F4"), on the focused window.
    void Keys(const std::vector<std::string>& Keys) const;
    // Ends the compositor.
    void Stop();

private:
    std::vector<std::string> AsUser(std::vector<std::string> Argv) const;
    void HoldKeyboard();

    TKind FKind;
    std::string FDir;
    std::string FXDisplay;
    ChildProcess FProcess;
    ChildProcess FKeyboard;
};
