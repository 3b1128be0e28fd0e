#include "WaylandKeeper.h"

#include "ClipboardKeeper.h"
#include "KeeperProtocol.h"
#include "SharedText.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace {

using TClock = TDataControlServer::TClock;

// How long the program waits for the keeper to take the selection before it ends anyway.
constexpr auto KeeperPatience = std::chrono::seconds(5);

// Tells the keeper of the transfers, a pipe and a memory file each, and closes what it sent.
void PassTransfers(int Socket, std::vector<TDataControlServer::TRunning> Transfers) {
    std::vector<TKeeperTransfer> Message;
    std::vector<int> Fds;
    for (auto& T : Transfers) {
        const TSharedBytes Bytes = T.Text.Size == 0 || Fds.size() + 2 > KeeperMaxTransfers
                                       ? TSharedBytes{}
                                       : ShareBytes(T.Text.Data, T.Text.Size, T.Text.Keep);
        if (T.Text.Size != 0 && Bytes.Fd < 0) {
            // No memory file for it (or no room in the message): this reader's loss.
            close(T.Fd);
            continue;
        }
        Message.push_back(
            {0, 0, 0, T.Sent, {Bytes.Offset, T.Text.Size, Bytes.BlockSize, Bytes.Length}});
        Fds.push_back(T.Fd);
        if (Bytes.Fd >= 0)
            Fds.push_back(Bytes.Fd);
    }
    if (!Message.empty())
        SendWithFiles(Socket, Message.data(), Message.size() * sizeof(TKeeperTransfer), Fds);
    for (const int Fd : Fds)
        close(Fd);
}

} // namespace

bool Serve(TDataControlServer& Server, const std::function<bool()>& Done,
           TClock::time_point Deadline, int Wake) {
    std::vector<pollfd> Fds;
    for (;;) {
        Server.Expire(TClock::now());
        if (Done())
            return true;
        const auto Now = TClock::now();
        if (Now >= Deadline)
            return true;
        const auto Until = std::min(Deadline, Server.NextExpiry().value_or(Deadline));
        const int Wait =
            Until == TClock::time_point::max()
                ? -1
                : int(std::chrono::ceil<std::chrono::milliseconds>(Until - Now).count());
        Fds.assign({{Server.DisplayFd(), POLLIN, 0}, {Wake, POLLIN, 0}});
        for (const int Fd : Server.WritingFds())
            Fds.push_back({Fd, POLLOUT, 0});
        if (poll(Fds.data(), Fds.size(), Wait) < 0)
            continue;
        if (Fds[0].revents && !Server.Dispatch())
            return false;
        for (std::size_t I = 2; I < Fds.size(); ++I)
            if (Fds[I].revents)
                Server.Write(Fds[I].fd);
    }
}

void KeepAfterEnd(TDataControlServer& Server) {
    if (!Server.Owns() && !Server.Busy())
        return;
    TClipboardKeeper Keeper(WaylandKeeperProgram);
    if (Keeper.Start(Server.Owns() ? &Server.Text() : nullptr)) {
        using TAnswer = TClipboardKeeper::TAnswer;
        TAnswer Answer = TAnswer::None;
        Serve(
            Server,
            [&] {
                Answer = Keeper.Answer();
                return Answer != TAnswer::None;
            },
            TClock::now() + KeeperPatience, Keeper.Socket());
        if (Answer == TAnswer::Owns || Answer == TAnswer::DoesNotOwn) {
            // The keeper answers once the compositor has its selection: a round trip here brings
            // the end of this server's, and every reader who asked before it.
            Server.Sync();
            PassTransfers(Keeper.Socket(), Server.GiveUpTransfers());
            return;
        }
        std::fprintf(stderr, "lorem-filler: the clipboard's keeper failed\n");
    } else if (Server.Owns()) {
        std::fprintf(stderr, "lorem-filler: the clipboard's keeper could not be started\n");
    }
    Serve(Server, [&] { return !Server.Busy(); });
}
