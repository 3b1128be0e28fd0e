#pragma once

// Start-up as a user meets it, for the start-up benchmarks: an X server of its own (Xvfb) with
// openbox, and a connection that watches what gets mapped, so that a program can be timed from
// its start to its window being mapped by the window manager.

#include "ChildProcess.h"
#include "TemporaryFolder.h"
#include "XServer.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <string>
#include <sys/types.h>
#include <vector>

struct TStart {
    double Seconds;
    double Resident; // the process's resident memory when its window was mapped, in bytes
};

class TStartupSession {
public:
    TStartupSession();
    ~TStartupSession();
    TStartupSession(const TStartupSession&) = delete;
    TStartupSession& operator=(const TStartupSession&) = delete;

    // Starts Argv in a fresh session's environment, with Extra added to it, waits until a
    // window of its process group is mapped, and ends it again.
    TStart Start(const std::vector<std::string>& Argv, const std::vector<std::string>& Extra = {});
    // What a fresh desktop session gives a program, with folders of its own.
    const std::vector<std::string>& Env() const { return FEnv; }
    // The session's own folder, removed at the end.
    const std::string& Dir() const { return FDir.Path(); }
    // Waits until the X server has a top-level window whose class names Instance (WM_CLASS's
    // first part); false after some seconds.
    bool WaitForInstance(const std::string& Instance);

private:
    xcb_atom_t Atom(const char* Name);
    // Whether Window, or a window in it (the window manager's frame holds the client), was
    // made by a process of group Group.
    bool Belongs(xcb_window_t Window, pid_t Group, int Depth = 2);

    TTemporaryFolder FDir{"lorem-startup"};
    std::string FDisplay;
    std::vector<std::string> FEnv;
    ChildProcess FServer, FManager;
    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_atom_t FPidAtom = 0;
};

// The middle value: a start that another process on the machine held up says nothing.
double Median(std::vector<double> Values);

// One benchmark's iterations: each starts ProgramArgv and BareArgv (with Extra in their
// environment), taking turns which goes first, and times each to its window mapped. The iteration's
// time is the program's; "ratio" compares the two under the same conditions: the median of each
// iteration's program over bare window; "median_ms" and "bare_ms" are the medians of each.
// "rss_MiB" is the program's resident memory when its window is mapped, "bare_rss_MiB" the
// bare window's at the same moment (medians too).
void StartToMapped(benchmark::State& State, TStartupSession& Session,
                   const std::vector<std::string>& ProgramArgv,
                   const std::vector<std::string>& BareArgv,
                   const std::vector<std::string>& Extra = {});
