// The POSIX start of a program: fork twice, exec, report exec's failure through a pipe.

#include "Shell.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace {

// Any value above 32 says the program was started.
constexpr TShellResult Started = 42;

TShellResult ResultOf(int Error) {
    switch (Error) {
    case ENOENT:
        return srFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return srPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return srAccessDenied;
    case ENOEXEC:
        return srBadFormat;
    default:
        return srOutOfMemory;
    }
}

// Between fork and exec only async-signal-safe calls: the caller may have threads.
[[noreturn]] void Fail(int ReportFd) {
    const int Error = errno;
    [[maybe_unused]] auto Written = write(ReportFd, &Error, sizeof Error);
    _exit(127);
}

[[noreturn]] void StartProgram(char* const Argv[], const char* Directory, long MaxFd,
                               int ReportFd) {
    // Signal mask and ignored signals would survive exec; the program gets a clean slate.
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);
    struct sigaction Default = {};
    Default.sa_handler = SIG_DFL;
    for (int Signal = 1; Signal < NSIG; ++Signal)
        sigaction(Signal, &Default, nullptr);

    // Marking rather than closing keeps ReportFd usable until exec succeeds.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (long Fd = 3; Fd < MaxFd; ++Fd)
            fcntl(static_cast<int>(Fd), F_SETFD, FD_CLOEXEC);
    }
    if (Directory && chdir(Directory) != 0)
        Fail(ReportFd);
    execv(Argv[0], Argv);
    Fail(ReportFd);
}

TShellResult StartDetached(const char* File, const char* Parameters, const char* Directory) {
    // Everything the children need is made before fork.
    char* Argv[] = {const_cast<char*>(File), const_cast<char*>(Parameters), nullptr};
    if (!Parameters || !*Parameters)
        Argv[1] = nullptr;
    if (Directory && !*Directory)
        Directory = nullptr;
    const long OpenMax = sysconf(_SC_OPEN_MAX);
    const long MaxFd = OpenMax > 0 ? OpenMax : 1024;

    int Report[2];
    if (pipe2(Report, O_CLOEXEC) != 0)
        return srOutOfMemory;
    const pid_t Middle = fork();
    if (Middle == 0) {
        // A new session, and a parent that is gone at once: the program is adopted by
        // init (or the nearest subreaper), never left as our zombie, never our child.
        close(Report[0]);
        setsid();
        const pid_t Program = fork();
        if (Program == 0)
            StartProgram(Argv, Directory, MaxFd, Report[1]);
        if (Program < 0)
            Fail(Report[1]);
        _exit(0);
    }
    close(Report[1]);
    if (Middle < 0) {
        close(Report[0]);
        return srOutOfMemory;
    }
    while (waitpid(Middle, nullptr, 0) < 0 && errno == EINTR) {
    }

    // The pipe closes without a word once exec succeeds; otherwise it carries errno.
    int Error = 0;
    ssize_t Got;
    while ((Got = read(Report[0], &Error, sizeof Error)) < 0 && errno == EINTR) {
    }
    close(Report[0]);
    if (Got == static_cast<ssize_t>(sizeof Error))
        return ResultOf(Error);
    return Started;
}

} // namespace

// The program decides how it shows itself, and an owner window means nothing to it.
TShellResult SystemShellStart(TShellWindow, const char* Operation, const char* File,
                              const char* Parameters, const char* Directory, int) {
    if (Operation && *Operation && std::string_view(Operation) != "open")
        return srNoAssociation;
    if (!File || !*File)
        return srFileNotFound;
    return StartDetached(File, Parameters, Directory);
}
