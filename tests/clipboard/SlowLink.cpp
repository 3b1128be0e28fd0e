/*
 * Relays bytes between X clients and an X server over Unix sockets, holding each direction of each
 * connection to a rate. The constructor claims a display number, listens on its socket and starts
 * one thread, whose poll loop accepts clients, connects each to the server and moves bytes both
 * ways. The connections belong to that thread alone; it reports progress through an atomic count.
 * The destructor wakes the loop through a pipe and joins it before closing the descriptors it
 * polls.
 */
#include "SlowLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// The abstract socket an X display of that number listens on, where libxcb looks first.
sockaddr_un DisplayAddress(int Number, socklen_t& Length) {
    // The zero byte left at sun_path[0] makes the name abstract. Every byte within Length counts
    // as part of such a name, so Length ends right after the last character of Name.
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const std::string Name = "/tmp/.X11-unix/X" + std::to_string(Number);
    std::memcpy(Address.sun_path + 1, Name.data(), Name.size());
    Length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + Name.size());
    return Address;
}

// One direction of one connection: what was read and not yet written, and what may still go
// in this instant.
struct TDirection {
    int From, To;
    std::string Pending;
    double Budget = 0;
    // Set at end of input or on an error; after end of input, Pending may still hold bytes to
    // deliver.
    bool Closed = false;
};

struct TConnection {
    TDirection Up, Down; // to the server, to the client
};

} // namespace

TSlowLink::TSlowLink(const std::string& ServerDisplay, double BytesPerSecond)
    : FRate(BytesPerSecond) {
    // Skips the colon; atoi stops at the first non-digit, so ":99.0" gives 99.
    const int Server = std::atoi(ServerDisplay.c_str() + 1);
    FServerPath = "/tmp/.X11-unix/X" + std::to_string(Server);
    // A display that no X server of this machine uses: the lock file that X servers take claims
    // it from them too.
    for (int Number = 700 + getpid() % 200; Number < 1000 && FListener < 0; ++Number) {
        const std::string Lock = "/tmp/.X" + std::to_string(Number) + "-lock";
        // O_EXCL fails when the file exists, so a number already taken is passed over. Process
        // 1234 starts at 734, and the search ends after 999.
        const int LockFd = open(Lock.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (LockFd < 0)
            continue;
        const std::string Pid = std::to_string(getpid()) + "\n";
        (void)!write(LockFd, Pid.data(), Pid.size());
        close(LockFd);
        const int Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t Length;
        const sockaddr_un Address = DisplayAddress(Number, Length);
        if (bind(Listener, reinterpret_cast<const sockaddr*>(&Address), Length) == 0 &&
            listen(Listener, 16) == 0) {
            FListener = Listener;
            FLock = Lock;
            FDisplay = ":" + std::to_string(Number);
        } else {
            close(Listener);
            unlink(Lock.c_str());
        }
    }
    if (FListener < 0 || pipe2(FWake, O_CLOEXEC) != 0)
        return;
    FThread = std::thread([this] { Run(); });
}

TSlowLink::~TSlowLink() {
    if (FThread.joinable()) {
        (void)!write(FWake[1], "x", 1);
        FThread.join();
    }
    for (const int Fd : {FListener, FWake[0], FWake[1]})
        if (Fd >= 0)
            close(Fd);
    if (!FLock.empty())
        unlink(FLock.c_str());
}

void TSlowLink::Run() {
    std::vector<TConnection> Connections;
    auto Last = TClock::now();
    for (;;) {
        const auto Now = TClock::now();
        const double Elapsed = std::chrono::duration<double>(Now - Last).count();
        Last = Now;
        std::vector<pollfd> Fds{{FWake[0], POLLIN, 0}, {FListener, POLLIN, 0}};
        bool Starved = false;
        for (TConnection& C : Connections)
            for (TDirection* D : {&C.Up, &C.Down}) {
                // A burst of at most a twentieth of a second.
                if (FRate > 0)
                    D->Budget = std::min(D->Budget + Elapsed * FRate, FRate / 20);
                // Unsent bytes stop further reading in that direction, so a slow receiver holds
                // back its sender and at most one buffer, 64 KiB, waits here.
                if (!D->Pending.empty())
                    Fds.push_back({D->To, POLLOUT, 0});
                else if (!D->Closed && (FRate <= 0 || D->Budget >= 1))
                    Fds.push_back({D->From, POLLIN, 0});
                else if (!D->Closed)
                    Starved = true;
            }
        // A starved direction is not polled, so time has to wake the loop: at 150000 bytes a
        // second, 5 ms adds 750 bytes to a budget capped at 7500. With none starved, it sleeps
        // until a descriptor is ready.
        poll(Fds.data(), Fds.size(), Starved ? 5 : -1);
        if (Fds[0].revents)
            break;
        if (Fds[1].revents & POLLIN) {
            const int Client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            const int Server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un Address{};
            Address.sun_family = AF_UNIX;
            std::memcpy(Address.sun_path, FServerPath.data(), FServerPath.size());
            if (Client >= 0 && Server >= 0 &&
                connect(Server, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0) {
                // Set only after connect, which may therefore wait; from here on, one stalled
                // socket must not hold up the other connections.
                fcntl(Server, F_SETFL, O_NONBLOCK);
                Connections.push_back({{Client, Server, {}}, {Server, Client, {}}});
            } else {
                for (const int Fd : {Client, Server})
                    if (Fd >= 0)
                        close(Fd);
            }
        }
        std::vector<char> Buffer(1 << 16);
        for (TConnection& C : Connections)
            for (TDirection* D : {&C.Up, &C.Down}) {
                // A budget below 1 would truncate to a read of 0 bytes, and its result of 0 would
                // pass for end of input.
                if (D->Pending.empty() && !D->Closed && (FRate <= 0 || D->Budget >= 1)) {
                    const std::size_t Want = FRate <= 0
                                                 ? Buffer.size()
                                                 : std::min(Buffer.size(), std::size_t(D->Budget));
                    const ssize_t Got = read(D->From, Buffer.data(), Want);
                    if (Got > 0) {
                        D->Pending.assign(Buffer.data(), std::size_t(Got));
                        D->Budget -= double(Got);
                    } else if (Got == 0 || (errno != EAGAIN && errno != EINTR)) {
                        D->Closed = true;
                    }
                }
                if (!D->Pending.empty()) {
                    const ssize_t Put = write(D->To, D->Pending.data(), D->Pending.size());
                    if (Put > 0) {
                        D->Pending.erase(0, std::size_t(Put));
                        if (D == &C.Down)
                            FToClients += std::size_t(Put);
                    } else if (Put < 0 && errno != EAGAIN && errno != EINTR) {
                        // These bytes can no longer be delivered; dropping them lets the check
                        // below end the connection.
                        D->Closed = true;
                        D->Pending.clear();
                    }
                }
            }
        // A connection ends with either side.
        std::erase_if(Connections, [](TConnection& C) {
            // Stays while neither direction is both closed and drained, so the last bytes read
            // before end of input are still passed on.
            if ((!C.Up.Closed || !C.Up.Pending.empty()) &&
                (!C.Down.Closed || !C.Down.Pending.empty()))
                return false;
            // The two From descriptors are the client's and the server's; each To repeats one of
            // them, so closing it too would be a double close.
            close(C.Up.From);
            close(C.Down.From);
            return true;
        });
    }
    for (TConnection& C : Connections) {
        close(C.Up.From);
        close(C.Down.From);
    }
}
