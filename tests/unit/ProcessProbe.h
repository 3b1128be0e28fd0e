#pragma once

// Helpers for tests that start real programs: a shell script that
// reports how it was started and then waits to be released, and running a piece of a
// test in a forked child (GIO keeps its view of the desktop for the life of a process).

#include "TemporaryFolder.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

void WriteTextFile(const std::string& Path, const std::string& Text, bool Executable = false);
bool FileExists(const std::string& Path);

// What the probe script saw of itself.
struct TProbeReport {
    int Pid = 0;
    int ParentPid = 0;
    int Session = 0;
    std::string WorkingDir;
    std::vector<std::string> Args;
    std::vector<int> InheritedFds;              // of those it was told to look for
    std::string BlockedSignals, IgnoredSignals; // as /proc/PID/status gives them, in hex
    std::string BusAddress;                     // DBUS_SESSION_BUS_ADDRESS, "-" when unset
};

class TProbeScript {
public:
    // Writes the script to Path (its folder is created), to look for the descriptors
    // WatchFds; its report and release go to ReportDir.
    TProbeScript(std::string Path, std::string ReportDir, std::vector<int> WatchFds);
    ~TProbeScript(); // releases the script
    const std::string& Path() const { return FPath; }
    // Waits for the report; nullopt when none came within a generous deadline.
    std::optional<TProbeReport> WaitForReport() const;
    bool Reported() const;
    void Release();

private:
    std::string FPath;
    std::string FReportDir;
    int FReleaseFd = -1;
};

// Runs Body in a forked child and returns what it wrote; nullopt when the child did not
// finish within a generous deadline (it is then killed). Body must not use gtest
// assertions: their failures would be lost with the child.
std::optional<std::string> RunInChild(const std::function<std::string()>& Body);

// Descriptors left open across exec on purpose, to see that a started program gets
// neither: the lowest free one and a high one.
class TLeakyFds {
public:
    TLeakyFds();
    ~TLeakyFds();
    TLeakyFds(const TLeakyFds&) = delete;
    TLeakyFds& operator=(const TLeakyFds&) = delete;
    std::vector<int> Fds() const { return {FLow, FHigh}; }

private:
    int FLow, FHigh;
};

// Whether this process has any child, zombie or not.
bool HasChildren();

// Is the process alive and not a zombie?
bool ProcessRunning(int Pid);
