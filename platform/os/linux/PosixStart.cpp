// The POSIX start of a program: posix_spawn in a session of its own, from a go-between that
// ends at once, so that the program is never our child.

#include "Shell.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// The program's environment as it was given: the Qt widget set tells the libraries that no
// session bus runs where none does (QtDisplay.cpp), which is the program's own business.
std::vector<char*> GivenEnvironment() {
    std::vector<char*> Env;
    for (char** Var = environ; *Var; ++Var)
        if (std::strcmp(*Var, "DBUS_SESSION_BUS_ADDRESS=disabled:") != 0)
            Env.push_back(*Var);
    Env.push_back(nullptr);
    return Env;
}

// How the program starts: a new session, so that what our terminal or process group is sent
// does not reach it; no blocked or ignored signals; none of our descriptors beyond the
// standard three; and the working folder, when one is given.
class TSpawnSetup {
public:
    explicit TSpawnSetup(const char* Directory) {
        posix_spawnattr_init(&Attributes);
        posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        sigset_t Signals;
        sigemptyset(&Signals);
        posix_spawnattr_setsigmask(&Attributes, &Signals);
        sigfillset(&Signals);
        posix_spawnattr_setsigdefault(&Attributes, &Signals);
        posix_spawn_file_actions_init(&Actions);
        Failed = posix_spawn_file_actions_addclosefrom_np(&Actions, 3) != 0 ||
                 (Directory && posix_spawn_file_actions_addchdir_np(&Actions, Directory) != 0);
    }
    ~TSpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    posix_spawnattr_t Attributes;
    posix_spawn_file_actions_t Actions;
    bool Failed;
};

TShellResult StartDetached(const char* File, const char* Parameters, const char* Directory) {
    // Everything the go-between needs is made before it exists.
    char* Argv[] = {const_cast<char*>(File), const_cast<char*>(Parameters), nullptr};
    if (!Parameters || !*Parameters)
        Argv[1] = nullptr;
    if (Directory && !*Directory)
        Directory = nullptr;
    const std::vector<char*> Env = GivenEnvironment();
    const TSpawnSetup Setup(Directory);
    if (Setup.Failed)
        return srOutOfMemory;

    // The go-between is a copy of a threaded process: _Fork runs no fork handlers, and glibc's
    // posix_spawn takes no lock and allocates nothing (it clones onto a stack it maps). It
    // ends at once with posix_spawn's error as its status; the program, orphaned, is adopted
    // by init (or the nearest subreaper), never left as our zombie.
    const pid_t Middle = _Fork();
    if (Middle == 0) {
        pid_t Program;
        _exit(posix_spawn(&Program, File, &Setup.Actions, &Setup.Attributes, Argv, Env.data()));
    }
    if (Middle < 0)
        return srOutOfMemory;
    int Status = 0;
    while (waitpid(Middle, &Status, 0) < 0)
        if (errno != EINTR)
            return srOutOfMemory;
    if (!WIFEXITED(Status))
        return srOutOfMemory;
    return WEXITSTATUS(Status) == 0 ? Started : ResultOf(WEXITSTATUS(Status));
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
