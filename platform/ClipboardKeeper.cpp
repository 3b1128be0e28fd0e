#include "ClipboardKeeper.h"

#include "SelectionServer.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// How long the program waits for the keeper to own the selection before it ends anyway.
constexpr int ReadyMs = 500;

using TClock = TSelectionServer::TClock;

// Handles what the server sends until Done says so, or Deadline passes, or the server goes.
template <class F>
void Serve(xcb_connection_t* Connection, TSelectionServer& Server, F&& Done,
           TClock::time_point Deadline = TClock::time_point::max()) {
    for (;;) {
        // Round trips made while handling one event may have queued the next ones.
        while (xcb_generic_event_t* Event = xcb_poll_for_event(Connection)) {
            try {
                Server.Handle(*Event);
            } catch (...) {
                // Out of memory for one request: that request is refused, the others are served.
            }
            std::free(Event);
        }
        const auto Now = TClock::now();
        Server.Expire(Now);
        if (Done() || Now >= Deadline || xcb_connection_has_error(Connection))
            return;
        auto Until = std::min(Deadline, Server.NextExpiry().value_or(TClock::time_point::max()));
        const auto Wait =
            Until == TClock::time_point::max()
                ? -1
                : int(std::chrono::ceil<std::chrono::milliseconds>(Until - Now).count());
        pollfd Fd{xcb_get_file_descriptor(Connection), POLLIN, 0};
        poll(&Fd, 1, Wait);
    }
}

// The keeper is a copy of the program made by fork: the text's pages are shared with it, and it
// runs on with none of the program's other threads. From here on it calls the system and xcb
// only, never Qt, whose state those threads may have left half changed.
[[noreturn]] void Keep(const char* Data, std::size_t Size, int Ready) {
    // A session of its own: what the program's terminal or process group is sent, such as the
    // hang-up when a terminal closes, does not reach it.
    setsid();
    struct sigaction Default = {};
    Default.sa_handler = SIG_DFL;
    for (int Signal = 1; Signal < NSIG; ++Signal)
        sigaction(Signal, &Default, nullptr);
    // A server that goes away shows as the connection's error.
    signal(SIGPIPE, SIG_IGN);
    sigset_t None;
    sigemptyset(&None);
    sigprocmask(SIG_SETMASK, &None, nullptr);

    // None of the program's descriptors: whoever reads its output sees the end of it, and its X
    // connection and pipes stay the program's. The standard ones lead nowhere.
    Ready = fcntl(Ready, F_DUPFD, 3);
    const int Null = open("/dev/null", O_RDWR);
    for (int Fd = 0; Fd < 3; ++Fd)
        if (Fd != Null)
            dup2(Null, Fd);
    if (Ready != 3 && dup2(Ready, 3) == 3)
        Ready = 3;
    close_range(4, ~0U, 0);
    // The program's freed memory goes back to the system.
    malloc_trim(0);

    int Screen = 0;
    xcb_connection_t* Connection = xcb_connect(nullptr, &Screen);
    if (xcb_connection_has_error(Connection))
        _exit(1);
    auto Roots = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (; Screen > 0 && Roots.rem > 1; --Screen)
        xcb_screen_next(&Roots);
    TSelectionServer Server(Connection, Roots.data->root);
    Server.Offer({Data, Size, nullptr});
    Serve(
        Connection, Server, [&] { return !Server.Offering(); },
        TClock::now() + std::chrono::seconds(5));
    if (!Server.Owns())
        _exit(1);
    const char Owned = 1;
    [[maybe_unused]] const auto Written = write(Ready, &Owned, 1);
    close(Ready);

    // Until another program owns the clipboard and the last reader has its text.
    Serve(Connection, Server, [&] { return !Server.Owns() && !Server.Busy(); });
    _exit(0);
}

} // namespace

bool KeepClipboardInChild(const char* Data, std::size_t Size) {
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return false;
    const pid_t Keeper = fork();
    if (Keeper == 0) {
        close(Pipe[0]);
        Keep(Data, Size, Pipe[1]);
    }
    close(Pipe[1]);
    char Owned = 0;
    pollfd Fd{Pipe[0], POLLIN, 0};
    const bool Kept = Keeper > 0 && poll(&Fd, 1, ReadyMs) > 0 && read(Pipe[0], &Owned, 1) == 1;
    close(Pipe[0]);
    return Kept;
}
