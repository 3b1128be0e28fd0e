#pragma once

// A Windows session under Wine for the benchmarks, as a user has one: an X server of the
// benchmark's own with openbox (TStartupSession), a Wine prefix of its own made afresh, its one
// wineserver kept running, and Wine's desktop process, which also holds the clipboard for X.

#include "StartupSession.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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
// The builds that have what Has looks for; Bench names the benchmark in the line that says how to
// make a build that does not.
std::vector<const TWindowsBuild*>
PresentBuilds(const char* Bench, const std::function<bool(const TWindowsBuild&)>& Has);

class TWineSession {
public:
    TWineSession();
    ~TWineSession();

    TStartupSession Desktop;
    // What cmake/wine-run gives a program. The programs are started by Wine's loader itself,
    // not by wine-run, whose check of the session before every program is a Wine process of its
    // own.
    std::vector<std::string> WineEnv;
    // The command that starts Exe in its own process: the loader of its architecture (Debian's
    // wine command is the 32-bit loader, which hands a 64-bit program to another process),
    // which cmake/wine-run names, then Exe.
    std::vector<std::string> Command(const std::string& Exe) const;
    // The session's environment with WineEnv added: what a program is started with.
    std::vector<std::string> ProgramEnv() const;
    // The X display that Wine draws on.
    std::string Display() const;
    // Runs an X tool (xdotool, xwininfo) on the display to its end; whether it succeeded.
    bool Tool(const std::vector<std::string>& Argv, std::string* Out = nullptr) const;

private:
    RunResult WineRun(const std::string& Command, std::chrono::milliseconds Timeout = 120s);

    std::string FPrefix;
    ChildProcess FExplorer;
};

// The program with fresh writes beside it (bench/win32/program_with_fresh_write.exe of a build),
// under Wine in Session, its window on screen; it ends when this goes.
class TWineProgram {
public:
    TWineProgram(const TWineSession& Session, const std::string& Exe);
    ~TWineProgram();
    TWineProgram(const TWineProgram&) = delete;
    TWineProgram& operator=(const TWineProgram&) = delete;

    // Seconds of a fresh write of Length bytes in the program's process, made once its window's
    // thread is idle (a Generate clicked before has ended); negative when it could not be made.
    double FreshWrite(std::size_t Length);
    // Types Amount into the amount box and rests the pointer on Generate a moment, so that a
    // timed click holds the click alone and not the button's answer to the pointer's arrival.
    bool SetAmount(std::int32_t Amount);

private:
    const TWineSession& FSession;
    ChildProcess FProcess;
    int FAsk = -1, FAnswer = -1;
    std::string FWindow;
};
