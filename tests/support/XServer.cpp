#include "XServer.h"

#include "Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// One start; the display's number, or nothing if the server gave none in time.
std::string StartOnce(const std::vector<std::string>& Options, const std::string& LogPath,
                      ChildProcess& Server) {
    int Fds[2];
    if (pipe2(Fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    // The server picks a free display itself and tells its number on the descriptor.
    ChildProcess::Options Start;
    Start.Argv = {"Xvfb",      "-displayfd", std::to_string(Fds[1]), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp"};
    Start.Argv.insert(Start.Argv.end(), Options.begin(), Options.end());
    Start.Env = {"PATH=" + InheritedPath()};
    Start.StderrPath = LogPath;
    Start.InheritedFd = Fds[1];
    try {
        Server = ChildProcess(Start);
    } catch (...) {
        close(Fds[0]);
        close(Fds[1]);
        throw;
    }
    close(Fds[1]);

    std::string Number;
    const auto Deadline = std::chrono::steady_clock::now() + 15s;
    while (Number.empty() || Number.back() != '\n') {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        pollfd P{Fds[0], POLLIN, 0};
        if (Left <= 0ms || poll(&P, 1, static_cast<int>(Left.count())) <= 0)
            break;
        char C;
        if (read(Fds[0], &C, 1) != 1)
            break;
        Number += C;
    }
    close(Fds[0]);
    if (Number.empty() || Number.back() != '\n')
        return {};
    Number.pop_back();
    return Number;
}

} // namespace

std::string InheritedPath() {
    const char* Path = std::getenv("PATH");
    return Path && *Path ? Path : "/usr/local/bin:/usr/bin:/bin";
}

ChildProcess StartXvfb(const std::vector<std::string>& Options, const std::string& LogPath,
                       std::string& Display) {
    // Two servers starting at once can pick the same display, and then one of them gives up:
    // that one is started again.
    for (int Attempt = 0; Attempt < 3; ++Attempt) {
        ChildProcess Server;
        const std::string Number = StartOnce(Options, LogPath, Server);
        if (!Number.empty()) {
            Display = ":" + Number;
            return Server;
        }
    }
    throw std::runtime_error("Xvfb did not start:\n" + ReadFile(LogPath));
}
