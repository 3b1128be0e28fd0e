#pragma once

// What Linux tells of a process in /proc. Pid 0 stands for this process (/proc/self).

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The text of /proc/<Pid>/<Name>; empty when the process or the file is not there.
std::string ProcFile(pid_t Pid, const std::string& Name);
// A "Field:  N kB" line of /proc/<Pid>/<Name> (status, smaps_rollup), in bytes; 0 without one.
double ProcBytes(pid_t Pid, const std::string& Name, const std::string& Field);
// The command line and the environment, one entry each.
std::vector<std::string> CommandLine(pid_t Pid);
std::vector<std::string> Environment(pid_t Pid);
// The processes that run, and the threads of one.
std::vector<pid_t> Processes();
std::vector<pid_t> Threads(pid_t Pid);

// The start of /proc/<Pid>/stat: the program's name (at most 15 characters), its state
// ('Z' when it has ended and not been reaped) and its parent.
struct TProcStat {
    std::string Name;
    char State = '?';
    pid_t Parent = 0;
    int LastCpu = -1; // the CPU it last ran on
};
std::optional<TProcStat> ProcStat(pid_t Pid);
// This process's children whose name (as ProcStat gives it) begins with Prefix: those running,
// and those ended and not yet reaped.
std::vector<pid_t> ChildrenNamed(const std::string& Prefix);

// The system call the process's main thread is blocked in (/proc/<Pid>/syscall): its number
// (SYS_write and the like) and its first argument; nothing while it runs or has ended.
struct TBlockedCall {
    long Number = -1;
    unsigned long long First = 0;
};
std::optional<TBlockedCall> BlockedCall(pid_t Pid);

// Where the process's descriptors lead, and the program file it runs.
std::vector<std::string> Descriptors(pid_t Pid);
std::string Executable(pid_t Pid);
// Starts the process's peak resident memory (VmHWM) afresh from what is resident; false
// where the kernel does not let it.
bool ResetPeakMemory(pid_t Pid);
