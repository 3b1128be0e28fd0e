/*
 * Moves plain data together with file descriptors over a socket, one message at a time, and turns
 * the descriptors into read-only text mappings. A receiver first gathers descriptors with
 * ReceiveWithFiles, then calls MapKeeperText for the texts in the order they were sent; the
 * caller's Next index pairs each non-empty text with its file. A file must carry its seals before
 * it is mapped, and the mapping outlives the descriptor, held by the text's Keep.
 */
#include "KeeperProtocol.h"

#include "RepeatedText.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr std::size_t MaxFds = KeeperMaxTransfers;

union TControl {
    char Bytes[CMSG_SPACE(sizeof(int) * MaxFds)];
    cmsghdr Align;
};

// The repeated text of the block in Fd, from Offset on; the descriptor is closed, as the
// mappings keep the file.
TSelectionServer::TText MapRepeatedText(int Fd, const TKeeperText& Text) {
    std::shared_ptr<const char> Chars;
    if (Text.Offset + Text.Size <= Text.RepeatedLength)
        Chars = MapRepeated(Fd, Text.BlockSize, Text.RepeatedLength, nullptr);
    close(Fd);
    if (!Chars)
        return {};
    // Braces evaluate left to right, so the pointer is read before the move empties Chars.
    return {Chars.get() + Text.Offset, Text.Size, std::move(Chars)};
}

// Whether no process can write into Fd, grow it or cut it short: a text that could change under
// the readers, or lose the pages under its mapping, is not served.
bool Sealed(int Fd) {
    constexpr int Seals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;
    const int Has = fcntl(Fd, F_GET_SEALS);
    // F_GET_SEALS gives -1 for a file without seal support, and -1 has every bit set, so the mask
    // test alone would accept it.
    return Has >= 0 && (Has & Seals) == Seals;
}

// Size bytes at Offset of the memory file Fd, mapped read only; the descriptor is closed.
TSelectionServer::TText Map(int Fd, const TKeeperText& Text) {
    if (!Sealed(Fd)) {
        close(Fd);
        return {};
    }
    if (Text.BlockSize != 0)
        return MapRepeatedText(Fd, Text);
    TSelectionServer::TText Mapped;
    // mmap takes only page-aligned offsets, so the mapping starts at 0: Offset 5000 and Size 100
    // map 5100 bytes, with Data 5000 in.
    const std::size_t Length = Text.Offset + Text.Size;
    void* Base = mmap(nullptr, Length, PROT_READ, MAP_SHARED, Fd, 0);
    close(Fd);
    if (Base == MAP_FAILED)
        return Mapped;
    Mapped.Data = static_cast<const char*>(Base) + Text.Offset;
    Mapped.Size = Text.Size;
    Mapped.Keep = std::shared_ptr<const void>(
        Base, [Length](const void* B) { munmap(const_cast<void*>(B), Length); });
    return Mapped;
}

} // namespace

bool SendWithFiles(int Socket, const void* Data, std::size_t Size, const std::vector<int>& Fds) {
    if (Fds.size() > MaxFds)
        return false;
    iovec Part{const_cast<void*>(Data), Size};
    msghdr Message{};
    Message.msg_iov = &Part;
    Message.msg_iovlen = 1;
    TControl Control{};
    if (!Fds.empty()) {
        Message.msg_control = Control.Bytes;
        // The length here includes the trailing padding, while cmsg_len leaves it out: three
        // descriptors give 32 and 28 on 64-bit Linux.
        Message.msg_controllen = CMSG_SPACE(sizeof(int) * Fds.size());
        cmsghdr* Header = CMSG_FIRSTHDR(&Message);
        Header->cmsg_level = SOL_SOCKET;
        Header->cmsg_type = SCM_RIGHTS;
        Header->cmsg_len = CMSG_LEN(sizeof(int) * Fds.size());
        std::memcpy(CMSG_DATA(Header), Fds.data(), sizeof(int) * Fds.size());
    }
    // A peer that has hung up gives an error here instead of SIGPIPE, and a partial send counts as
    // failure.
    return sendmsg(Socket, &Message, MSG_NOSIGNAL) == long(Size);
}

long ReceiveWithFiles(int Socket, void* Data, std::size_t Size, std::vector<int>& Fds,
                      int TimeoutMs) {
    pollfd Ready{Socket, POLLIN, 0};
    if (poll(&Ready, 1, TimeoutMs) <= 0)
        return -1;
    iovec Part{Data, Size};
    msghdr Message{};
    Message.msg_iov = &Part;
    Message.msg_iovlen = 1;
    TControl Control{};
    Message.msg_control = Control.Bytes;
    Message.msg_controllen = sizeof Control.Bytes;
    const long Got = recvmsg(Socket, &Message, MSG_CMSG_CLOEXEC);
    for (cmsghdr* Header = CMSG_FIRSTHDR(&Message); Got >= 0 && Header;
         Header = CMSG_NXTHDR(&Message, Header))
        if (Header->cmsg_level == SOL_SOCKET && Header->cmsg_type == SCM_RIGHTS) {
            const std::size_t Count = (Header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const std::size_t First = Fds.size();
            Fds.resize(First + Count);
            std::memcpy(Fds.data() + First, CMSG_DATA(Header), Count * sizeof(int));
        }
    return Got;
}

TSelectionServer::TText MapKeeperText(const TKeeperText& Text, const std::vector<int>& Fds,
                                      std::size_t& Next) {
    // An empty text came without a file, so Next stays; advancing it would give later texts the
    // wrong descriptor.
    if (Text.Size == 0)
        return {};
    if (Next >= Fds.size())
        return {nullptr, 0, nullptr};
    return Map(Fds[Next++], Text);
}
