// lorem-filler-wayland-keeper: keeps the clipboard's text for other programs after Lorem Filler
// has ended in a Wayland session, through the compositor's data-control protocol. The program
// starts it and tells it what the X keeper is told (KeeperProtocol.h, WaylandKeeper.h); the text
// is the program's memory file, mapped here. It serves until another program owns the clipboard
// and the last reader has its text, or the compositor goes away.

#include "KeeperProtocol.h"
#include "WaylandKeeper.h"

#include <wayland-client.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

using TClock = TDataControlServer::TClock;

// How long the program has to say what it has to say.
constexpr int ProgramMs = 5000;
// A reader that takes nothing for this long has given up.
constexpr auto ReaderPatience = std::chrono::seconds(5);

int Say(const char* Line) {
    std::fprintf(stderr, "lorem-filler: %s\n", Line);
    return 1;
}

// The transfers the program leaves, once it has seen the selection go.
void TakeOverTransfers(TDataControlServer& Server) {
    TKeeperTransfer Transfers[KeeperMaxTransfers];
    std::vector<int> Fds;
    const long Got = ReceiveWithFiles(KeeperSocket, Transfers, sizeof Transfers, Fds, ProgramMs);
    std::size_t Next = 0;
    for (long I = 0; Got > 0 && I < Got / long(sizeof(TKeeperTransfer)) && Next < Fds.size(); ++I) {
        const int Pipe = Fds[Next++];
        TSelectionServer::TText Bytes = MapKeeperText(Transfers[I].Text, Fds, Next);
        if (Bytes.Data || Transfers[I].Text.Size == 0)
            Server.TakeOverTransfer({Pipe, std::move(Bytes), Transfers[I].Sent});
        else
            close(Pipe);
    }
}

int Keep() {
    TKeeperOffer Offer{};
    std::vector<int> Fds;
    if (ReceiveWithFiles(KeeperSocket, &Offer, sizeof Offer, Fds, ProgramMs) != sizeof Offer)
        return Say("the program handed the clipboard over incompletely");
    std::size_t Next = 0;
    const TSelectionServer::TText Text = MapKeeperText(Offer.Text, Fds, Next);
    if (Offer.Offer && Offer.Text.Size > 0 && !Text.Data)
        return Say("cannot map the clipboard's text");

    wl_display* Display = wl_display_connect(nullptr);
    if (!Display)
        return Say("cannot keep the clipboard: no connection to the Wayland display");
    int Status = 0;
    {
        // Its texts are the program's memory files, mapped until it ends.
        TDataControlServer Server(Display, ReaderPatience, TDataControlServer::TBytes::Lent);
        if (Offer.Offer && Server.Available()) {
            Server.Offer(Text);
            Server.Sync();
        }
        const char Owns = Server.Owns() ? 1 : 0;
        send(KeeperSocket, &Owns, 1, MSG_NOSIGNAL);
        TakeOverTransfers(Server);
        close(KeeperSocket);
        if (Offer.Offer && !Server.Available())
            Status = Say("this compositor lets no program keep the clipboard without a window");
        // Until another program owns the clipboard and the last reader has its text.
        if (!Serve(Server, [&] { return !Server.Owns() && !Server.Busy(); }))
            Status =
                Say("the connection to the Wayland display broke; the clipboard's text is gone");
    }
    wl_display_disconnect(Display);
    return Status;
}

} // namespace

int main() {
    // A reader that goes away shows as the write's error.
    signal(SIGPIPE, SIG_IGN);
    return Keep();
}
