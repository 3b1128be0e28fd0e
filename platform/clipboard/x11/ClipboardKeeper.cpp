#include "ClipboardKeeper.h"

#include "KeeperProtocol.h"
#include "SharedText.h"

#include "DetachedStart.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The path of the keeper Program beside the program's, as it is installed (and built).
std::string KeeperPath(const char* Program) {
    const std::string Keeper = LOREM_KEEPER_FROM_PROGRAM;
    return PathBesideProgram(Keeper.substr(0, Keeper.rfind('/') + 1) + Program);
}

// The memory file of Text's bytes and where they are in it, for a message to the keeper.
TKeeperText Share(const TSelectionServer::TText& Text, std::vector<int>& Fds) {
    if (Text.Size == 0)
        return {};
    const TSharedBytes Bytes = ShareBytes(Text.Data, Text.Size, Text.Keep);
    if (Bytes.Fd < 0)
        throw std::bad_alloc();
    Fds.push_back(Bytes.Fd);
    return {Bytes.Offset, Text.Size, Bytes.BlockSize, Bytes.Length};
}

void CloseAll(const std::vector<int>& Fds) {
    for (const int Fd : Fds)
        close(Fd);
}

// Starts the keeper with Socket as its KeeperSocket, detached (DetachedStart.h), in the root
// folder, so that it keeps no folder of the program's busy (nor a file system from being
// unmounted) while it keeps the text. Its standard error is the program's, where its one line
// on losing the display can be read, unless that is a pipe, whose reader would then wait for
// the keeper's end too.
bool Spawn(const char* Program, int Socket) {
    const std::string Path = KeeperPath(Program);
    if (Path.empty())
        return false;
    struct stat Err;
    const bool OwnError = fstat(2, &Err) == 0 && !S_ISFIFO(Err.st_mode);
    static_assert(KeeperSocket == 3);
    return StartDetached({Path, {Program}, "/", {-1, -1, OwnError ? 2 : -1, Socket}}) == 0;
}

} // namespace

TClipboardKeeper::~TClipboardKeeper() {
    if (FSocket >= 0)
        close(FSocket);
}

bool TClipboardKeeper::Start(const TSelectionServer::TText* Text) {
    int Pair[2];
    // Above the keeper's number, so that placing it there clears its close-on-exec.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0)
        return false;
    const int Theirs = fcntl(Pair[1], F_DUPFD_CLOEXEC, KeeperSocket + 1);
    close(Pair[1]);
    FSocket = Pair[0];
    if (Theirs < 0)
        return false;
    const bool Started = Spawn(FProgram, Theirs);
    close(Theirs);
    if (!Started)
        return false;
    std::vector<int> Fds;
    bool Sent = false;
    try {
        TKeeperOffer Offer{Text ? 1u : 0u, Text ? Share(*Text, Fds) : TKeeperText{}};
        Sent = SendWithFiles(FSocket, &Offer, sizeof Offer, Fds);
    } catch (...) {
        // No memory for a file of a short text: the keeper is not told anything, and ends.
    }
    CloseAll(Fds);
    return Sent;
}

TClipboardKeeper::TAnswer TClipboardKeeper::Answer() {
    char Owns = 0;
    const ssize_t Got = recv(FSocket, &Owns, 1, MSG_DONTWAIT);
    if (Got < 0 && (errno == EAGAIN || errno == EINTR))
        return TAnswer::None;
    if (Got != 1)
        return TAnswer::Failed;
    return Owns == 1 ? TAnswer::Owns : TAnswer::DoesNotOwn;
}

void TClipboardKeeper::PassTransfers(const std::vector<TSelectionServer::TRunning>& Transfers) {
    std::vector<TKeeperTransfer> Message;
    std::vector<int> Fds;
    try {
        Message.reserve(Transfers.size());
        Fds.reserve(Transfers.size());
        for (const auto& T : Transfers) {
            if (Message.size() == KeeperMaxTransfers)
                break;
            const TKeeperText Text = Share(T.Text, Fds);
            Message.push_back({T.Requestor, T.Property, T.Type, T.Sent, Text});
        }
    } catch (...) {
        // Those that could be shared go on.
    }
    if (!Message.empty())
        SendWithFiles(FSocket, Message.data(), Message.size() * sizeof(TKeeperTransfer), Fds);
    CloseAll(Fds);
    close(FSocket);
    FSocket = -1;
}
