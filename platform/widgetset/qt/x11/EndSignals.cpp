#include "EndSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The pipe's ends, made once and kept for the rest of the process.
int Pipe[2] = {-1, -1};

void Noted(int Signal) {
    const int Saved = errno;
    const char Byte = char(Signal);
    // A full pipe has an end on its way already.
    [[maybe_unused]] const auto Written = write(Pipe[1], &Byte, 1);
    errno = Saved;
}

bool InstallHandlers() {
    if (pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction Action = {};
    Action.sa_handler = Noted;
    Action.sa_flags = SA_RESTART;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(Signal, &Action, nullptr);
    return true;
}

} // namespace

TEndSignals::TEndSignals(std::function<void()> End)
    : FEnd(std::move(End)) {
    static const bool Installed = InstallHandlers();
    if (!Installed)
        return;
    FNotifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    QObject::connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char Bytes[16];
        while (read(Pipe[0], Bytes, sizeof Bytes) > 0) {
        }
        FEnd();
    });
}

TEndSignals::~TEndSignals() = default;
