/*
 * Starts programs with fork and exec, each in a process group of its own, and waits for them,
 * stops them or collects their output. The ChildProcess constructor and RunTool both go through
 * Spawn, which forks, lets the child run Exec and learns over a pipe whether exec failed. A
 * ChildProcess keeps the pid and a cached status: WaitFor fills in the status once, and Stop
 * signals the group and clears the pid. RunTool keeps no object; it drains both output pipes until
 * they end or time runs out, then reaps the tool.
 */
#include "ChildProcess.h"

#include "Wait.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace {

// The pointers lead into Strings, which must outlive the result unchanged; the closing null marks
// the end for exec. Spawn builds both arrays before fork, because allocating memory is not
// async-signal-safe.
std::vector<char*> CStrings(const std::vector<std::string>& Strings) {
    std::vector<char*> Result;
    for (const auto& S : Strings)
        Result.push_back(const_cast<char*>(S.c_str()));
    Result.push_back(nullptr);
    return Result;
}

std::string Joined(const std::vector<std::string>& Argv) {
    std::string Result;
    for (const auto& A : Argv)
        Result += (Result.empty() ? "" : " ") + A;
    return Result;
}

// Exit code 3 gives 3, death by SIGKILL (9) gives 137, and any other wait status gives -1.
int StatusOf(int WaitStatus) {
    if (WIFEXITED(WaitStatus))
        return WEXITSTATUS(WaitStatus);
    if (WIFSIGNALED(WaitStatus))
        return 128 + WTERMSIG(WaitStatus);
    return -1;
}

struct Redirection {
    int Stdin, Stdout, Stderr;
};

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void Exec(const std::vector<char*>& Argv, const std::vector<char*>& Envp,
                       Redirection Fds, int InheritedFd, pid_t Parent, int ReportFd) {
    // Spawn makes the same call from the parent, so the group exists whichever of the two runs
    // first.
    setpgid(0, 0);
    // The test may be killed by its time limit: its X server and programs go with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl; a changed parent pid shows that
    // it died earlier, so the child leaves by itself.
    if (getppid() != Parent)
        _exit(127);
    // The signal mask survives exec: a SIGTERM blocked in the forking thread would stay blocked in
    // the program, and Stop's polite request would go unheard.
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);
    dup2(Fds.Stdin, 0);
    dup2(Fds.Stdout, 1);
    dup2(Fds.Stderr, 2);
    // Marks the descriptors instead of closing them, since ReportFd must still carry an exec
    // error. InheritedFd has its mark removed only afterwards, or this call would set it again.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (InheritedFd >= 0)
        fcntl(InheritedFd, F_SETFD, 0);
    execvpe(Argv[0], Argv.data(), Envp.data());
    // Reached only when exec failed. After a successful exec the marked ReportFd closes by itself,
    // and the parent reads end of file instead of an error number.
    const int Error = errno;
    [[maybe_unused]] auto Written = write(ReportFd, &Error, sizeof Error);
    _exit(127);
}

// Starts the program; throws when it cannot be started at all.
pid_t Spawn(const std::vector<std::string>& ArgvStrings, const std::vector<std::string>& Env,
            Redirection Fds, int InheritedFd) {
    if (ArgvStrings.empty())
        throw std::invalid_argument("no program to start");
    const auto Argv = CStrings(ArgvStrings);
    const auto Envp = CStrings(Env);
    int Report[2];
    if (pipe2(Report, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const pid_t Parent = getpid();
    const pid_t Pid = fork();
    if (Pid == 0)
        Exec(Argv, Envp, Fds, InheritedFd, Parent, Report[1]);
    // While the parent holds its own copy of the write end, the read below could never see end of
    // file.
    close(Report[1]);
    if (Pid < 0) {
        close(Report[0]);
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    }
    setpgid(Pid, Pid);
    int Error = 0;
    // Blocks until the child has run exec or given up. A full int is the errno of a failed exec;
    // the child is then reaped before the throw, so that no zombie stays behind.
    const auto Got = read(Report[0], &Error, sizeof Error);
    close(Report[0]);
    if (Got == sizeof Error) {
        waitpid(Pid, nullptr, 0);
        throw std::runtime_error("cannot start " + ArgvStrings[0] + ": " + std::strerror(Error) +
                                 " (scripts/install-deps test installs the desktop tools)");
    }
    return Pid;
}

int OpenOrThrow(const std::string& Path, int Flags) {
    const int Fd = open(Path.c_str(), Flags | O_CLOEXEC, 0644);
    if (Fd < 0)
        throw std::runtime_error("cannot open " + Path + ": " + std::strerror(errno));
    return Fd;
}

} // namespace

ChildProcess::ChildProcess(const Options& Start) {
    const int In = OpenOrThrow(Start.StdinPath, O_RDONLY);
    // Appending lets both streams share one file, as StartWindowManager has them do, without
    // overwriting each other.
    const int Out = OpenOrThrow(Start.StdoutPath, O_WRONLY | O_CREAT | O_APPEND);
    const int Err = OpenOrThrow(Start.StderrPath, O_WRONLY | O_CREAT | O_APPEND);
    try {
        FPid = Spawn(Start.Argv, Start.Env, {In, Out, Err}, Start.InheritedFd);
    } catch (...) {
        close(In);
        close(Out);
        close(Err);
        throw;
    }
    close(In);
    close(Out);
    close(Err);
}

ChildProcess::ChildProcess(ChildProcess&& Other) noexcept
    : FPid(Other.FPid)
    , FStatus(Other.FStatus) {
    // Without a pid, Other's destructor finds nothing to stop and leaves the moved program
    // running.
    Other.FPid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& Other) noexcept {
    if (this != &Other) {
        // The program held so far must be stopped before its pid is overwritten, or nothing could
        // reap it any more.
        Stop();
        FPid = Other.FPid;
        FStatus = Other.FStatus;
        Other.FPid = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Running() {
    return FPid > 0 && !WaitFor(0ms);
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds Timeout) {
    // Once a status is cached the pid has been given up to the system, so waitpid must not be
    // asked again.
    if (FPid <= 0 || FStatus)
        return FStatus;
    WaitUntil(
        [&] {
            int WaitStatus = 0;
            const pid_t Got = waitpid(FPid, &WaitStatus, WNOHANG);
            // A result of 0 means still running and leaves FStatus empty, so the polling goes on,
            // as it does after EINTR. Any other error, such as no such child, ends the wait with
            // -1.
            if (Got == FPid)
                FStatus = StatusOf(WaitStatus);
            else if (Got < 0 && errno != EINTR)
                FStatus = -1;
            return FStatus.has_value();
        },
        Timeout, 5ms);
    return FStatus;
}

void ChildProcess::Stop() {
    if (FPid <= 0)
        return;
    if (!FStatus) {
        kill(-FPid, SIGTERM);
        if (!WaitFor(3s)) {
            kill(-FPid, SIGKILL);
            WaitFor(3s);
        }
    }
    // Whatever the program left running in its group goes too; a group id is not
    // handed out again while the group still has members.
    kill(-FPid, SIGKILL);
    // FStatus stays, so WaitFor still gives the exit status after Stop, while a second Stop
    // returns at once.
    FPid = -1;
}

RunResult RunTool(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
                  std::chrono::milliseconds Timeout) {
    int OutPipe[2], ErrPipe[2];
    if (pipe2(OutPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    if (pipe2(ErrPipe, O_CLOEXEC) != 0) {
        close(OutPipe[0]);
        close(OutPipe[1]);
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    }
    const int In = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t Pid = -1;
    try {
        Pid = Spawn(Argv, Env, {In, OutPipe[1], ErrPipe[1]}, -1);
    } catch (...) {
        for (int Fd : {In, OutPipe[0], OutPipe[1], ErrPipe[0], ErrPipe[1]})
            close(Fd);
        throw;
    }
    // The tool has its own copies of these; if the write ends stayed open here, the pipes would
    // never reach end of file.
    for (int Fd : {In, OutPipe[1], ErrPipe[1]})
        close(Fd);

    RunResult Result;
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
    bool TimedOut = false;
    // Both pipes are drained together, because a tool blocked on a full stderr pipe would never
    // end its stdout. A finished pipe gets the descriptor -1, which poll ignores.
    while (Fds[0].fd >= 0 || Fds[1].fd >= 0) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        if (Left <= 0ms) {
            TimedOut = true;
            break;
        }
        if (poll(Fds, 2, static_cast<int>(Left.count())) < 0 && errno != EINTR)
            break;
        for (int I = 0; I < 2; ++I) {
            // A hang-up without data needs the read too: its result of 0 is what closes the pipe.
            if (Fds[I].fd < 0 || !(Fds[I].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char Buffer[65536];
            const auto Got = read(Fds[I].fd, Buffer, sizeof Buffer);
            if (Got > 0) {
                (I == 0 ? Result.Out : Result.Err).append(Buffer, static_cast<std::size_t>(Got));
            } else if (Got == 0 || errno != EINTR) {
                close(Fds[I].fd);
                Fds[I].fd = -1;
            }
        }
    }
    for (const auto& F : Fds)
        if (F.fd >= 0)
            close(F.fd);

    // A tool may close its output and still run (xclip serving a selection): that is
    // the caller's business only until the deadline.
    int WaitStatus = 0;
    // The tool gets only what is left of the one deadline: with 15 s allowed and output that ended
    // after 4 s, 11 s remain for it to exit.
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Deadline - std::chrono::steady_clock::now());
    if (!WaitUntil([&] { return waitpid(Pid, &WaitStatus, WNOHANG) == Pid; },
                   TimedOut ? 0ms : std::max(Left, 0ms), 2ms)) {
        // SIGKILL cannot be caught or ignored, so the wait after it needs no timeout of its own.
        kill(-Pid, SIGKILL);
        waitpid(Pid, &WaitStatus, 0);
        throw std::runtime_error("'" + Joined(Argv) + "' did not finish in " +
                                 std::to_string(Timeout.count()) + " ms");
    }
    kill(-Pid, SIGKILL);
    Result.Status = StatusOf(WaitStatus);
    return Result;
}
