// lorem-filler-keeper: keeps the clipboard's text for other programs after Lorem Filler has
// ended. The program starts it and tells it, over the socket it finds as KeeperSocket, which
// text to take the selection with and which transfers to finish (KeeperProtocol.h); the text is
// the program's memory file, mapped here. It serves until another program owns the clipboard
// and the last reader has its text, or the X server goes away.

#include "KeeperProtocol.h"
#include "SelectionServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using TClock = TSelectionServer::TClock;

// How long the program has to say what it has to say.
constexpr int ProgramMs = 5000;

void Say(const char* Line) {
    std::fprintf(stderr, "lorem-filler: %s\n", Line);
}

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
        Server.Expire();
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

int Keep() {
    TKeeperOffer Offer{};
    std::vector<int> Fds;
    if (ReceiveWithFiles(KeeperSocket, &Offer, sizeof Offer, Fds, ProgramMs) != sizeof Offer) {
        Say("the program handed the clipboard over incompletely");
        return 1;
    }
    std::size_t Next = 0;
    const TSelectionServer::TText Text = MapKeeperText(Offer.Text, Fds, Next);
    if (Offer.Offer && Offer.Text.Size > 0 && !Text.Data) {
        Say("cannot map the clipboard's text");
        return 1;
    }

    int Screen = 0;
    xcb_connection_t* Connection = xcb_connect(nullptr, &Screen);
    if (xcb_connection_has_error(Connection)) {
        Say("cannot keep the clipboard: no connection to the X display");
        return 1;
    }
    auto Roots = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (; Screen > 0 && Roots.rem > 1; --Screen)
        xcb_screen_next(&Roots);
    TSelectionServer Server(Connection, Roots.data->root);
    if (Offer.Offer) {
        Server.Offer(Text);
        Serve(
            Connection, Server, [&] { return !Server.Offering(); },
            TClock::now() + std::chrono::seconds(5));
    }
    const char Owns = Server.Owns() ? 1 : 0;
    // A program that has ended here leaves no transfers: those are its readers' loss.
    send(KeeperSocket, &Owns, 1, MSG_NOSIGNAL);

    // The transfers the program leaves, once it has seen the selection go.
    TKeeperTransfer Transfers[KeeperMaxTransfers];
    std::vector<int> TransferFds;
    const long Got =
        ReceiveWithFiles(KeeperSocket, Transfers, sizeof Transfers, TransferFds, ProgramMs);
    close(KeeperSocket);
    Next = 0;
    for (long I = 0; Got > 0 && I < Got / long(sizeof(TKeeperTransfer)); ++I) {
        const TKeeperTransfer& T = Transfers[I];
        TSelectionServer::TText Bytes = MapKeeperText(T.Text, TransferFds, Next);
        if (Bytes.Data || T.Text.Size == 0)
            Server.TakeOverTransfer({T.Requestor, T.Property, T.Type, std::move(Bytes), T.Sent});
    }

    // Until another program owns the clipboard and the last reader has its text.
    Serve(Connection, Server, [&] { return !Server.Owns() && !Server.Busy(); });
    if (xcb_connection_has_error(Connection)) {
        Say("the connection to the X display broke; the clipboard's text is gone");
        return 1;
    }
    return 0;
}

} // namespace

int main() {
    // A server that goes away shows as the connection's error.
    signal(SIGPIPE, SIG_IGN);
    return Keep();
}
