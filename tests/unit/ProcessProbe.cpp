/*
 * Gives tests real processes to start and watch from outside. The probe's constructor writes a
 * shell script and makes a FIFO; once started, the script writes its report, gives it its final
 * name and then blocks on the FIFO until Release sends a line or removes the FIFO. WaitForReport
 * polls for that final name and parses the tagged lines. RunInChild instead forks the test itself
 * and brings a string back through a pipe. Both waits share one deadline, after which the caller
 * gets nullopt.
 */
#include "ProcessProbe.h"

#include "Files.h"
#include "Proc.h"
#include "Wait.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Only a bound against hanging; nothing is measured against it.
constexpr auto Deadline = std::chrono::seconds(60);

// Within single quotes the shell expands nothing, so only the quote itself needs care: it closes
// the string, adds an escaped quote and opens the string again. Thus it's becomes 'it'\''s', and
// empty text becomes ''.
std::string ShellQuoted(const std::string& Text) {
    std::string Out = "'";
    for (char C : Text)
        Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Out + "'";
}

} // namespace

void WriteTextFile(const std::string& Path, const std::string& Text, bool Executable) {
    WriteFile(Path, Text);
    // This replaces the whole mode with 0744, so only the owner may execute the file.
    if (Executable)
        fs::permissions(Path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

bool FileExists(const std::string& Path) {
    return fs::exists(Path);
}

TProbeScript::TProbeScript(std::string Path, std::string ReportDir, std::vector<int> WatchFds)
    : FPath(std::move(Path))
    , FReportDir(std::move(ReportDir)) {
    // The folder has to come first, as mkfifo creates no parents. mkfifo also fails on a name
    // already taken, so two probes cannot share a report folder while the first is unreleased.
    fs::create_directories(FReportDir);
    const std::string Release = FReportDir + "/release";
    if (mkfifo(Release.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    // Held open for reading and writing, so that what we write waits in the FIFO for a
    // script that holds it open too.
    FReleaseFd = open(Release.c_str(), O_RDWR | O_CLOEXEC);

    // Descriptors 3 and 57 give " 3 57", which completes the script's "for fd in" line; an empty
    // list leaves a loop that runs zero times.
    std::string Fds;
    for (int Fd : WatchFds)
        Fds += " " + std::to_string(Fd);
    const std::string Dir = ShellQuoted(FReportDir);
    // The move at the end makes the report appear whole, so a reader that finds it never sees half
    // of it. For the session, sed cuts the stat line up to the last ") ", which leaves "S ppid
    // pgrp session": the session is field 4 whatever the program is called.
    WriteTextFile(FPath,
                  "#!/bin/sh\n"
                  "dir=" +
                      Dir +
                      "\n"
                      "{\n"
                      "  echo \"pid $$\"\n"
                      "  echo \"ppid $PPID\"\n"
                      "  echo \"sid $(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f4)\"\n"
                      "  echo \"cwd $(pwd)\"\n"
                      "  echo \"sigblk $(sed -n 's/^SigBlk:\\t//p' /proc/$$/status)\"\n"
                      "  echo \"sigign $(sed -n 's/^SigIgn:\\t//p' /proc/$$/status)\"\n"
                      "  echo \"bus ${DBUS_SESSION_BUS_ADDRESS--}\"\n"
                      "  for fd in" +
                      Fds +
                      "; do\n"
                      "    if [ -e /proc/$$/fd/$fd ]; then echo \"fd $fd\"; fi\n"
                      "  done\n"
                      "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                      "} > \"$dir/report.tmp\"\n"
                      "mv \"$dir/report.tmp\" \"$dir/report\"\n"
                      // Opened for reading and writing, which never blocks: once the FIFO
                      // is gone, the script finds an empty file or none and ends at once.
                      "read line <> \"$dir/release\"\n",
                  true);
}

// A release made earlier is no problem: Release sets the descriptor to -1 and then does nothing
// more.
TProbeScript::~TProbeScript() {
    Release();
}

// The FIFO goes first: a script that opened it already reads the line from it, one that
// comes later finds no FIFO. Either way a release made before the script is ready is
// not lost.
void TProbeScript::Release() {
    if (FReleaseFd >= 0) {
        unlink((FReportDir + "/release").c_str());
        [[maybe_unused]] auto Written = write(FReleaseFd, "\n", 1);
        // A script that has the FIFO open keeps it and the waiting line alive after this close.
        close(FReleaseFd);
        FReleaseFd = -1;
    }
}

bool TProbeScript::Reported() const {
    return FileExists(FReportDir + "/report");
}

std::optional<TProbeReport> TProbeScript::WaitForReport() const {
    if (!WaitUntil([&] { return Reported(); }, Deadline, std::chrono::milliseconds(10)))
        return std::nullopt;
    TProbeReport Report;
    std::ifstream In(FReportDir + "/report");
    std::string Line;
    while (std::getline(In, Line)) {
        // Only the first space splits, so "arg a b" gives the tag "arg" and the argument "a b".
        // Without a space the whole line is the tag; the check for npos matters because npos + 1
        // would wrap round to 0.
        const auto Space = Line.find(' ');
        const std::string Tag = Line.substr(0, Space);
        const std::string Rest = Space == std::string::npos ? "" : Line.substr(Space + 1);
        if (Tag == "pid")
            Report.Pid = std::stoi(Rest);
        else if (Tag == "ppid")
            Report.ParentPid = std::stoi(Rest);
        else if (Tag == "sid")
            Report.Session = std::stoi(Rest);
        else if (Tag == "cwd")
            Report.WorkingDir = Rest;
        else if (Tag == "sigblk")
            Report.BlockedSignals = Rest;
        else if (Tag == "sigign")
            Report.IgnoredSignals = Rest;
        else if (Tag == "bus")
            Report.BusAddress = Rest;
        else if (Tag == "fd")
            Report.InheritedFds.push_back(std::stoi(Rest));
        else if (Tag == "arg")
            Report.Args.push_back(Rest);
    }
    return Report;
}

std::optional<std::string> RunInChild(const std::function<std::string()>& Body) {
    int Out[2];
    // Close-on-exec keeps the pipe from programs that Body starts. One that held the write end
    // would put off the end of file the parent waits for.
    if (pipe2(Out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t Child = fork();
    if (Child < 0)
        throw std::runtime_error("fork failed");
    if (Child == 0) {
        close(Out[0]);
        std::string Result;
        // No exception may leave this branch, or the child would go on as a second copy of the
        // test program. The caller gets it as text instead.
        try {
            Result = Body();
        } catch (const std::exception& Error) {
            Result = std::string("exception: ") + Error.what();
        } catch (...) {
            Result = "exception";
        }
        // A pipe may take only part of a long result, so each write goes on from where the last
        // one stopped.
        for (std::size_t Done = 0; Done < Result.size();) {
            const ssize_t N = write(Out[1], Result.data() + Done, Result.size() - Done);
            if (N <= 0)
                break;
            Done += static_cast<std::size_t>(N);
        }
        // Ends without exit handlers or flushing stdio, whose buffers are copies of the parent's
        // and would be printed twice.
        _exit(0);
    }
    // While the parent holds a write end itself, read would never report the end of file.
    close(Out[1]);

    std::string Result;
    bool Finished = false;
    const auto Until = std::chrono::steady_clock::now() + Deadline;
    while (std::chrono::steady_clock::now() < Until) {
        pollfd P{Out[0], POLLIN, 0};
        // A timeout or an interruption leads back to the deadline check, so that is made at least
        // every 100 ms while the child is silent.
        if (poll(&P, 1, 100) <= 0)
            continue;
        char Buffer[4096];
        const ssize_t N = read(Out[0], Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR)
            continue;
        // Zero bytes mean that every write end is closed. A child that returned empty text
        // therefore gives an empty string, not nullopt.
        if (N <= 0) {
            Finished = true;
            break;
        }
        Result.append(Buffer, static_cast<std::size_t>(N));
    }
    close(Out[0]);
    if (!Finished)
        kill(Child, SIGKILL);
    // The child is reaped on both paths, since a zombie would still count in HasChildren.
    while (waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!Finished)
        return std::nullopt;
    return Result;
}

// Neither descriptor has close-on-exec: open is not asked for it, and dup2 clears it on the copy.
// FLow must stay declared before FHigh, which is made from it.
TLeakyFds::TLeakyFds()
    : FLow(open("/dev/null", O_RDONLY))
    , FHigh(dup2(FLow, 57)) {}

TLeakyFds::~TLeakyFds() {
    close(FHigh);
    close(FLow);
}

// waitpid gives 0 for children still running and fails with ECHILD only when there are none. A
// child that has ended is reaped by this call, so its status is gone for a later waitpid.
bool HasChildren() {
    errno = 0;
    return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

// A process that ended but was not waited for still has its entry in /proc, in state Z, so finding
// the entry is not enough.
bool ProcessRunning(int Pid) {
    const auto Stat = ProcStat(Pid);
    return Stat && Stat->State != 'Z';
}
