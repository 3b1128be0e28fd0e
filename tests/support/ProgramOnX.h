#pragma once

// The built program on an X server of its own (no window manager), with a text generated the way
// a user does it: type the amount into its box, click Generate.

#include "ChildProcess.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Starts Argv on Display with this process's environment otherwise, its output on this
// process's standard error.
ChildProcess StartOn(const std::string& Display, const std::vector<std::string>& Argv);

// Runs a shell command on the test's display; its standard output, or nothing if it failed.
std::optional<std::string> Shell(const std::string& Command);

// The program's memory and descriptors, as any other process can read them.
struct TMemoryProbe {
    pid_t Pid;
    // A "Name: N kB" line of /proc/<Pid>/status (VmRSS, VmHWM), in bytes.
    double Field(const char* Name) const;
    // The program's proportional share of memory (Pss): a page mapped many times, as a text
    // mapped from a repeated block maps its pages, counts once, where the resident size counts
    // it for each mapping.
    double Pss() const;
    // The share of the program's own pages (Pss_Anon and Pss_Shmem: its heap and its memory
    // files), without the libraries' pages, whose share moves as other programs that map them
    // start and end.
    double OwnPss() const;
    // Starts watching the highest share afresh, sampled every few milliseconds; returns the
    // share at the start.
    double Reset() const;
    // The highest share since Reset (the present one, without a Reset), and stops watching.
    double Peak() const;
    std::size_t Descriptors() const;
};

// The clipboard keeper that this process has adopted (a child subreaper adopts the keeper a
// program it started leaves), or -1 where there is none.
pid_t FindKeeper();

class TProgramOnX {
public:
    // Program: the program file that Start and StartProgram start; none for a server alone.
    explicit TProgramOnX(std::string Program = {})
        : FProgramFile(std::move(Program)) {}

    // Starts the server and the program; what went wrong, or nothing.
    std::string Start();
    // Starts the server alone, with Options added to its command line; false if it did not
    // start.
    bool StartServer(const std::vector<std::string>& Options = {});
    // Starts the program again on the same server, after it ended.
    std::string StartProgram();
    // Types Amount and clicks Generate; waits until the program owns the clipboard.
    std::string Generate(std::int32_t Amount);
    // Clicks Exit; the seconds from the click (with the start of the tool that clicks) until
    // the program's process has ended, or a negative number if it could not be clicked.
    double TimeExit();
    // Ends the program (SIGTERM, as a session's end would) and leaves the server running.
    void StopProgram() { FProgram.Stop(); }
    void Stop();

    const std::string& Display() const { return FDisplay; }
    // The file the server writes its messages to.
    const std::string& ServerLog() const { return FServerLog; }
    pid_t Pid() const { return FProgram.Pid(); }
    bool Running() { return FProgram.Running(); }
    // The program's window, as an X id in decimal.
    const std::string& Window() const { return FWindow; }
    TMemoryProbe Memory() const { return {Pid()}; }
    // Where the window's client area is on the screen.
    std::pair<int, int> Origin() const;
    // The pixels of part of the window, for telling whether it changed.
    std::string Picture(int X, int Y, int Width, int Height) const;
    // A picture of the screen, written to Path (a PNG file).
    void SaveScreen(const std::string& Path) const;

    double PssBeforeGenerate = 0;
    double PeakOfGenerate = 0;
    // The program's own pages (OwnPss) before the click and once the text is offered.
    double OwnBeforeGenerate = 0;
    double OwnAfterGenerate = 0;

private:
    std::string FProgramFile;
    ChildProcess FServer, FProgram;
    std::string FDisplay, FWindow, FServerLog;
};
