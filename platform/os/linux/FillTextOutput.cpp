#include "FillTextOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace {

// What one call hands over at most: the largest pipe an unprivileged process may ask for by
// default, and pieces large enough that the calls cost nothing beside the bytes.
constexpr std::size_t Piece = 1 << 20;

[[noreturn]] void Fail() {
    throw std::system_error(errno, std::generic_category());
}

// Page-aligned memory holding Source over and over, one Source longer than the longest stretch
// of the text that is handed over at once (Most): every such stretch, wherever it starts, is in it
// at the start's place in Source.
// Written once and never changed after, so that a pipe may keep references to its pages after
// the program has ended.
class TRepeatedBlock {
public:
    TRepeatedBlock(std::string_view Source, std::size_t Most)
        : FSource(Source.size()) {
        const std::size_t Page = std::size_t(sysconf(_SC_PAGESIZE));
        FSize = (Most + Source.size() + Page - 1) / Page * Page;
        void* Base =
            mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Base == MAP_FAILED)
            Fail();
        FData = static_cast<char*>(Base);
        for (std::size_t At = 0; At < FSize; At += Source.size())
            std::memcpy(FData + At, Source.data(), std::min(Source.size(), FSize - At));
        mprotect(FData, FSize, PROT_READ);
    }
    ~TRepeatedBlock() { munmap(FData, FSize); }
    TRepeatedBlock(const TRepeatedBlock&) = delete;
    TRepeatedBlock& operator=(const TRepeatedBlock&) = delete;

    // Where the text from Position on is in the block.
    std::size_t OffsetOf(std::uint64_t Position) const { return std::size_t(Position % FSource); }
    const char* Data() const { return FData; }
    std::size_t Size() const { return FSize; }

private:
    std::size_t FSource;
    std::size_t FSize = 0;
    char* FData = nullptr;
};

// Waits until Fd takes more, for a descriptor left non-blocking by whoever opened it.
void AwaitRoom(int Fd) {
    pollfd Wait{Fd, POLLOUT, 0};
    if (poll(&Wait, 1, -1) < 0 && errno != EINTR)
        Fail();
}

// Hands the text from Done to Length over with Put(Fd, Position, Size), which moves up to Size
// bytes of the text from Position and returns how many it moved, or -1 with errno. False where
// the kernel refuses the way Put goes before anything went (the caller then writes); Done is
// how far the text got.
template <class F>
bool Hand(int Fd, std::uint64_t& Done, std::uint64_t Length, std::size_t Most, F&& Put) {
    const std::uint64_t From = Done;
    while (Done < Length) {
        const ssize_t Moved = Put(Done, std::size_t(std::min<std::uint64_t>(Most, Length - Done)));
        if (Moved > 0) {
            Done += std::uint64_t(Moved);
        } else if (Moved == 0) {
            errno = ENOSPC;
            Fail();
        } else if (errno == EAGAIN) {
            AwaitRoom(Fd);
        } else if (errno != EINTR) {
            if (Done == From && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                return false;
            Fail();
        }
    }
    return true;
}

// Pages of Block into the pipe Fd, which then holds references to them.
bool SplicePages(int Fd, const TRepeatedBlock& Block, std::uint64_t& Done, std::uint64_t Length) {
    // A pipe of the size the writes come in: the reader wakes once a piece, not once a page.
    if (Length - Done > std::uint64_t(fcntl(Fd, F_GETPIPE_SZ)))
        fcntl(Fd, F_SETPIPE_SZ, int(Piece));
    return Hand(Fd, Done, Length, Piece, [&](std::uint64_t At, std::size_t Size) {
        iovec Pages{const_cast<char*>(Block.Data()) + Block.OffsetOf(At), Size};
        return vmsplice(Fd, &Pages, 1, 0);
    });
}

// The block from a memory file into the regular file Fd, copied inside the kernel.
bool SendFromMemoryFile(int Fd, const TRepeatedBlock& Block, std::uint64_t& Done,
                        std::uint64_t Length) {
    const int Memory = memfd_create("lorem-filler-print", MFD_CLOEXEC);
    if (Memory < 0)
        return false;
    bool Sent = false;
    try {
        const char* Data = Block.Data();
        for (std::size_t Left = Block.Size(); Left > 0;) {
            const ssize_t Put = write(Memory, Data, Left);
            if (Put < 0 && errno != EINTR) {
                close(Memory);
                return false;
            }
            if (Put > 0) {
                Data += Put;
                Left -= std::size_t(Put);
            }
        }
        Sent = Hand(Fd, Done, Length, Piece, [&](std::uint64_t At, std::size_t Size) {
            off_t From = off_t(Block.OffsetOf(At));
            return sendfile(Fd, Memory, &From, Size);
        });
    } catch (...) {
        close(Memory);
        throw;
    }
    close(Memory);
    return Sent;
}

void WriteFrom(int Fd, const char* Data, std::size_t Size) {
    std::uint64_t Done = 0;
    Hand(Fd, Done, Size, Size,
         [&](std::uint64_t At, std::size_t Left) { return write(Fd, Data + At, Left); });
}

} // namespace

void WriteFillText(int Fd, std::string_view Source, std::int32_t Amount) {
    if (Amount <= 0)
        return;
    if (Source.empty())
        throw std::invalid_argument("The source text is empty");
    struct stat Target;
    if (fstat(Fd, &Target) != 0)
        Fail();
    // The text is the repeated source up to its last character, then the period.
    const std::uint64_t Length = std::uint64_t(Amount) - 1;
    std::uint64_t Done = 0;
    if (Length > 0) {
        const TRepeatedBlock Block(Source, std::size_t(std::min<std::uint64_t>(Length, Piece)));
        const bool Moved = (S_ISFIFO(Target.st_mode) && SplicePages(Fd, Block, Done, Length)) ||
                           (S_ISREG(Target.st_mode) && SendFromMemoryFile(Fd, Block, Done, Length));
        if (!Moved)
            Hand(Fd, Done, Length, Piece, [&](std::uint64_t At, std::size_t Size) {
                return write(Fd, Block.Data() + Block.OffsetOf(At), Size);
            });
    }
    WriteFrom(Fd, ".", 1);
}
