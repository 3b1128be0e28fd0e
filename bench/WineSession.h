#pragma once

// A Windows session under Wine for the benchmarks, as a user has one: an X server of the
// benchmark's own with openbox (TStartupSession), a Wine prefix of its own made afresh, its one
// wineserver kept running, and Wine's desktop process, which also holds the clipboard for X.

#include "StartupSession.h"

#include <string>
#include <vector>

// A Windows build's program and its bare window.
struct TWindowsBuild {
    const char *Name, *Preset;
    std::string Tree, Program, BareWindow;
    // A program of the build tree, such as "bench/win32/bare_window.exe".
    std::string File(const std::string& InTree) const { return Tree + "/" + InTree; }
};

// The 32-bit build (LOREM_WINDOWS_BUILD) and the 64-bit one (LOREM_WINDOWS64_BUILD).
const std::vector<TWindowsBuild>& WindowsBuilds();

class TWineSession {
public:
    TWineSession();
    ~TWineSession();

    TStartupSession Desktop;
    // What cmake/wine-run gives a program. The programs are started by wine itself, not by
    // wine-run, whose check of the session before every program is a Wine process of its own.
    std::vector<std::string> WineEnv;
    // The session's environment with WineEnv added: what a program is started with.
    std::vector<std::string> ProgramEnv() const;

private:
    RunResult WineRun(const std::string& Command, std::chrono::milliseconds Timeout = 120s);

    std::string FPrefix;
    ChildProcess FExplorer;
};
