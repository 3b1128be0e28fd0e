/*
 * Turns the text, folders and links of /proc into plain values. ProcFile gives empty text for a
 * process that is gone, and the parsers make an empty list, 0 or nullopt of it, since a process
 * can end between any two calls. ChildrenNamed relies on this when it asks ProcStat about each pid
 * that Processes has listed.
 */
#include "Proc.h"

#include "Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ProcPath(pid_t Pid) {
    return Pid == 0 ? "/proc/self" : "/proc/" + std::to_string(Pid);
}

// A zero byte ends an entry rather than separating two: "ls", zero, "-l", zero gives two entries
// with no empty third, while an empty argument in between is kept.
std::vector<std::string> Entries(const std::string& Text) {
    std::vector<std::string> Result;
    std::istringstream In(Text);
    for (std::string Entry; std::getline(In, Entry, '\0');)
        Result.push_back(Entry);
    return Result;
}

// The numbered entries of a folder of /proc.
std::vector<pid_t> Numbered(const std::string& Folder) {
    std::vector<pid_t> Result;
    std::error_code Ignored;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& Entry : fs::directory_iterator(Folder, Ignored)) {
        const std::string Name = Entry.path().filename().string();
        // Entries such as "self" must be left out, as std::stol would throw on them.
        if (!Name.empty() && Name.find_first_not_of("0123456789") == std::string::npos)
            Result.push_back(pid_t(std::stol(Name)));
    }
    return Result;
}

} // namespace

std::string ProcFile(pid_t Pid, const std::string& Name) {
    return ReadFile(ProcPath(Pid) + "/" + Name);
}

// The colon keeps Field from matching a longer name that begins alike. "VmRSS:  2048 kB" gives
// 2097152: strtod skips the blanks and stops at the unit.
double ProcBytes(pid_t Pid, const std::string& Name, const std::string& Field) {
    std::istringstream In(ProcFile(Pid, Name));
    for (std::string Line; std::getline(In, Line);)
        if (Line.rfind(Field + ":", 0) == 0)
            return std::strtod(Line.c_str() + Field.size() + 1, nullptr) * 1024.0;
    return 0;
}

std::vector<std::string> CommandLine(pid_t Pid) {
    return Entries(ProcFile(Pid, "cmdline"));
}

std::vector<std::string> Environment(pid_t Pid) {
    return Entries(ProcFile(Pid, "environ"));
}

std::vector<pid_t> Processes() {
    return Numbered("/proc");
}

std::vector<pid_t> Threads(pid_t Pid) {
    return Numbered(ProcPath(Pid) + "/task");
}

std::optional<TProcStat> ProcStat(pid_t Pid) {
    // "pid (name) state ppid ...", where the name may hold spaces and parentheses.
    const std::string Stat = ProcFile(Pid, "stat");
    // Taking the first "(" and the last ")" makes "7 (a) b) S 1" give the name "a) b".
    const auto Open = Stat.find('('), Close = Stat.rfind(')');
    if (Open == std::string::npos || Close == std::string::npos || Close < Open)
        return std::nullopt;
    TProcStat Result;
    Result.Name = Stat.substr(Open + 1, Close - Open - 1);
    std::istringstream Rest(Stat.substr(Close + 1));
    if (!(Rest >> Result.State >> Result.Parent))
        return std::nullopt;
    // Fields 5 to 38 stand between the parent and the CPU (field 39).
    std::string Field;
    // Reads and drops 34 fields. If the text ends sooner the stream has failed, and LastCpu keeps
    // its -1.
    for (int Number = 5; Number <= 38 && Rest >> Field; ++Number) {
    }
    Rest >> Result.LastCpu;
    return Result;
}

std::optional<TBlockedCall> BlockedCall(pid_t Pid) {
    // "number arg1 ... arg6 sp pc" while blocked; "running" or "-1 sp pc" otherwise.
    std::istringstream In(ProcFile(Pid, "syscall"));
    TBlockedCall Call;
    // The number is decimal but the arguments are hexadecimal, so the base changes between the
    // two. "running" fails to parse as a number, and -1 is turned away by the second test.
    if (!(In >> Call.Number >> std::hex >> Call.First) || Call.Number < 0)
        return std::nullopt;
    return Call;
}

std::vector<std::string> Descriptors(pid_t Pid) {
    std::vector<std::string> Targets;
    std::error_code Ignored;
    for (const auto& Entry : fs::directory_iterator(ProcPath(Pid) + "/fd", Ignored)) {
        std::error_code Error;
        // A descriptor may be closed between the listing and this read; it is then left out.
        const fs::path Target = fs::read_symlink(Entry.path(), Error);
        if (!Error)
            Targets.push_back(Target.string());
    }
    return Targets;
}

std::string Executable(pid_t Pid) {
    std::error_code Ignored;
    return fs::read_symlink(ProcPath(Pid) + "/exe", Ignored).string();
}

bool ResetPeakMemory(pid_t Pid) {
    std::ofstream Refs(ProcPath(Pid) + "/clear_refs");
    Refs << "5";
    // Sends the write to the kernel now, so that a refusal shows in the stream's state before it
    // is returned.
    Refs.flush();
    return bool(Refs);
}

std::vector<pid_t> ChildrenNamed(const std::string& Prefix) {
    std::vector<pid_t> Found;
    for (const pid_t Pid : Processes()) {
        const auto Stat = ProcStat(Pid);
        if (Stat && Stat->Parent == getpid() && Stat->Name.rfind(Prefix, 0) == 0)
            Found.push_back(Pid);
    }
    return Found;
}
