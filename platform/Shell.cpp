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

TShellExecuteHandler& CurrentHandler() {
    static TShellExecuteHandler Handler;
    return Handler;
}

// Any value above 32 says the program was started.
constexpr HINSTANCE Started = 42;

HINSTANCE ResultOf(int Error) {
    switch (Error) {
    case ENOENT:
        return SE_ERR_FNF;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return SE_ERR_PNF;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return SE_ERR_ACCESSDENIED;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    default:
        return SE_ERR_OOM;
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

HINSTANCE StartDetached(const char* File, const char* Parameters, const char* Directory) {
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
        return SE_ERR_OOM;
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
        return SE_ERR_OOM;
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

HINSTANCE ShellExecuteA(HWND Owner, const char* Operation, const char* File, const char* Parameters,
                        const char* Directory, int ShowCmd) {
    if (CurrentHandler())
        return CurrentHandler()(Owner, Operation, File, Parameters, Directory, ShowCmd);
    if (Operation && *Operation && std::string_view(Operation) != "open")
        return SE_ERR_NOASSOC;
    if (!File || !*File)
        return SE_ERR_FNF;
    return StartDetached(File, Parameters, Directory);
}

void SetShellExecuteHandler(TShellExecuteHandler Handler) {
    CurrentHandler() = std::move(Handler);
}
