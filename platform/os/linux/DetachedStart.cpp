/*
 * Starts a program through a short-lived middle process, whose exit status carries posix_spawn's
 * error back. StartDetached prepares arguments, environment and spawn settings, then forks and
 * waits for the middle process alone. SetOwnEnvironment and StartedEnvironment share one locked
 * list, so what the first records the second leaves out. PathBesideProgram is independent of them.
 */
#include "DetachedStart.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace {

std::mutex OwnLock;
// "Name=Value" of each variable set by SetOwnEnvironment.
std::vector<std::string> Own;

std::vector<char*> StartedEnvironment() {
    const std::lock_guard<std::mutex> Locked(OwnLock);
    std::vector<char*> Env;
    // Whole entries are compared: after SetOwnEnvironment("A", "1"), a later A=2 no longer matches
    // and is passed on. The pointers borrow environ's strings.
    for (char** Var = environ; *Var; ++Var)
        if (std::find(Own.begin(), Own.end(), *Var) == Own.end())
            Env.push_back(*Var);
    Env.push_back(nullptr);
    return Env;
}

class TSpawnSetup {
public:
    explicit TSpawnSetup(const TDetachedStart& Start) {
        posix_spawnattr_init(&Attributes);
        // Blocked and ignored signals survive exec, so the mask is emptied and each signal is
        // reset to its default.
        posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        sigset_t Signals;
        sigemptyset(&Signals);
        posix_spawnattr_setsigmask(&Attributes, &Signals);
        sigfillset(&Signals);
        posix_spawnattr_setsigdefault(&Attributes, &Signals);
        posix_spawn_file_actions_init(&Actions);
        const int Count = int(Start.Descriptors.size());
        // For {-1, 1, 7}, 0 opens /dev/null for reading, 1 stays as it is and 7 is copied to 2.
        // Sources above the targets cannot be overwritten by an earlier step.
        for (int Fd = 0; Fd < Count && Error == 0; ++Fd) {
            const int From = Start.Descriptors[std::size_t(Fd)];
            if (From < 0)
                Error = posix_spawn_file_actions_addopen(&Actions, Fd, "/dev/null",
                                                         Fd == 0 ? O_RDONLY : O_WRONLY, 0);
            else if (From != Fd)
                Error = posix_spawn_file_actions_adddup2(&Actions, From, Fd);
        }
        // Comes after the copies, because it also closes their sources, such as 7 above.
        if (Error == 0)
            Error = posix_spawn_file_actions_addclosefrom_np(&Actions, Count);
        if (Error == 0 && !Start.Directory.empty())
            Error = posix_spawn_file_actions_addchdir_np(&Actions, Start.Directory.c_str());
    }
    ~TSpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    posix_spawnattr_t Attributes;
    posix_spawn_file_actions_t Actions;
    int Error = 0;
};

} // namespace

int StartDetached(const TDetachedStart& Start) {
    // Everything the go-between needs is made before it exists.
    std::vector<char*> Argv;
    // The pointers borrow from Start, which outlives the spawn.
    for (const std::string& Arg : Start.Argv)
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    const std::vector<char*> Env = StartedEnvironment();
    const TSpawnSetup Setup(Start);
    if (Setup.Error != 0)
        return Setup.Error;

    // The go-between is a copy of a threaded process: _Fork runs no fork handlers, and glibc's
    // posix_spawn takes no lock and allocates nothing (it clones onto a stack it maps). It
    // ends at once with posix_spawn's error as its status; the program, orphaned, is adopted
    // by init (or the nearest subreaper).
    const pid_t Middle = _Fork();
    if (Middle == 0) {
        pid_t Program;
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(posix_spawn(&Program, Start.Path.c_str(), &Setup.Actions, &Setup.Attributes,
                          Argv.data(), Env.data()));
    }
    if (Middle < 0)
        return errno;
    int Status = 0;
    // Reaps the middle process, and a signal arriving meanwhile only restarts the wait.
    while (waitpid(Middle, &Status, 0) < 0)
        if (errno != EINTR)
            return errno;
    // ECHILD stands for a middle process that was killed before it could report.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : ECHILD;
}

void SetOwnEnvironment(const char* Name, const char* Value) {
    const std::lock_guard<std::mutex> Locked(OwnLock);
    setenv(Name, Value, 1);
    Own.push_back(std::string(Name) + "=" + Value);
}

std::string PathBesideProgram(const std::string& RelativePath) {
    char Self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from Length.
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    if (Length <= 0)
        return {};
    const std::string Path(Self, std::size_t(Length));
    // The slash is kept: /opt/bin/memo with "helper" gives /opt/bin/helper.
    return Path.substr(0, Path.rfind('/') + 1) + RelativePath;
}
