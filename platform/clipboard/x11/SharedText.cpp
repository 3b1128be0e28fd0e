#include "SharedText.h"

#include "RepeatedText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Shorter texts live in the program's own memory and are copied into a memory file only when
// they are handed on: a memory file's pages cost a Generate about twice those of anonymous
// memory, while the copy at the hand-over costs about as much as a write. From this size on the
// copy would double the memory the hand-over takes.
constexpr std::size_t ShareFrom = 64 << 20;
// From this size on a text gets an anonymous mapping of its own, its pages put in place ahead of
// the write (Populate), which saves a quarter of a fresh write's cost. Below it the heap.
constexpr std::size_t MapAnonymousFrom = 1 << 20;
// Pages cost more to fault in one by one than to put in place in one step ahead of the writes;
// from this size on that is done in parts side by side.
constexpr std::size_t PopulateFrom = 32 << 20;
constexpr unsigned PopulateParts = 4;

// Unmaps the file and closes it with the last owner of the characters.
struct TMemoryFile {
    int Fd;
    void* Base;
    std::size_t Size;
    void operator()(char*) const {
        munmap(Base, Size);
        close(Fd);
    }
};

// Puts the pages of the Length bytes at Base in place; false where there is no memory for
// them. A kernel that cannot (before Linux 5.14) leaves them to the writes.
bool Populate(char* Base, std::size_t Length) {
    const std::size_t Page = std::size_t(sysconf(_SC_PAGESIZE));
    const unsigned Parts = Length < PopulateFrom ? 1 : PopulateParts;
    const std::size_t Part = (Length / Parts + Page - 1) / Page * Page;
    std::atomic<bool> NoMemory{false};
    const auto Fill = [&](std::size_t From) {
        if (madvise(Base + From, std::min(Part, Length - From), MADV_POPULATE_WRITE) != 0 &&
            errno == ENOMEM)
            NoMemory = true;
    };
    std::vector<std::thread> Others;
    try {
        for (std::size_t From = Part; From < Length; From += Part)
            Others.emplace_back(Fill, From);
    } catch (...) {
        // Fewer helpers: the writes fault the rest in.
    }
    Fill(0);
    for (std::thread& T : Others)
        T.join();
    return !NoMemory;
}

constexpr int Sealed = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;

// Seals File against writing, growing and shrinking, once its bytes are written: no process
// can then change what readers get or cut the pages from under a mapping. Its mapping becomes
// one made through a descriptor opened for reading only first, as the kernel takes no write
// seal while a mapping may write. False where that cannot be had.
bool Seal(const TMemoryFile& File) {
    const int Seals = fcntl(File.Fd, F_GET_SEALS);
    if (Seals < 0 || (Seals & Sealed) == Sealed)
        return Seals >= 0;
    const int Reading =
        open(("/proc/self/fd/" + std::to_string(File.Fd)).c_str(), O_RDONLY | O_CLOEXEC);
    void* Mapped =
        Reading < 0 ? MAP_FAILED : mmap(nullptr, File.Size, PROT_READ, MAP_SHARED, Reading, 0);
    if (Reading >= 0)
        close(Reading);
    if (Mapped == MAP_FAILED)
        return false;
    // The pages stay mapped, as they were in the writing mapping.
    madvise(Mapped, File.Size, MADV_POPULATE_READ);
    // In the writing mapping's place, so that every pointer into the text stays valid.
    if (mremap(Mapped, File.Size, File.Size, MREMAP_MAYMOVE | MREMAP_FIXED, File.Base) ==
        MAP_FAILED) {
        munmap(Mapped, File.Size);
        return false;
    }
    return fcntl(File.Fd, F_ADD_SEALS, Sealed) == 0;
}

// A sealed memory file holding a copy of the Size bytes at Data, written without a mapping;
// -1 where none can be made.
int SealedCopy(const char* Data, std::size_t Size) {
    const int Fd = memfd_create("lorem-filler-text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (Fd < 0)
        return -1;
    for (std::size_t Done = 0; Done < Size;) {
        const ssize_t Put = pwrite(Fd, Data + Done, Size - Done, off_t(Done));
        if (Put <= 0 && errno != EINTR) {
            close(Fd);
            return -1;
        }
        if (Put > 0)
            Done += std::size_t(Put);
    }
    if (fcntl(Fd, F_ADD_SEALS, Sealed) != 0) {
        close(Fd);
        return -1;
    }
    return Fd;
}

// Unmaps a text's own anonymous mapping with the last owner of its characters.
struct TAnonymousText {
    void* Base;
    std::size_t Size;
    void operator()(char*) const { munmap(Base, Size); }
};

std::shared_ptr<char> MapAnonymous(std::size_t Length) {
    void* Base = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Base == MAP_FAILED)
        return nullptr;
    if (!Populate(static_cast<char*>(Base), Length)) {
        munmap(Base, Length);
        return nullptr;
    }
    try {
        return std::shared_ptr<char>(static_cast<char*>(Base), TAnonymousText{Base, Length});
    } catch (...) {
        munmap(Base, Length);
        throw;
    }
}

std::shared_ptr<char> MapNewFile(std::size_t Length) {
    const int Fd = memfd_create("lorem-filler-text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (Fd < 0)
        return nullptr;
    void* Base = ftruncate(Fd, off_t(Length)) == 0
                     ? mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0)
                     : MAP_FAILED;
    if (Base == MAP_FAILED) {
        close(Fd);
        return nullptr;
    }
    if (!Populate(static_cast<char*>(Base), Length)) {
        TMemoryFile{Fd, Base, Length}(nullptr);
        return nullptr;
    }
    try {
        return std::shared_ptr<char>(static_cast<char*>(Base), TMemoryFile{Fd, Base, Length});
    } catch (...) {
        TMemoryFile{Fd, Base, Length}(nullptr);
        throw;
    }
}

// The repeated source as a whole number of pages, in a memory file (see TMemoryFile), read only.
struct TSourceBlock {
    std::shared_ptr<char> Chars;
    std::size_t Size = 0;
};

// Writing the block costs about as much as writing a text as long; from then on any text of
// this length or more is mapped from it, at the cost of a few mappings.
constexpr std::size_t MapFrom = 1 << 20;

std::size_t BlockSize(std::size_t SourceSize) {
    const std::size_t Page = std::size_t(sysconf(_SC_PAGESIZE));
    std::size_t A = SourceSize, B = Page;
    while (B != 0)
        A = std::exchange(B, A % B);
    return SourceSize / A * Page;
}

// The block of Source, kept for the process's life once written: written the first time a text
// of Length is long enough to pay for it. None where it does not pay or cannot be had.
TSourceBlock Block(std::string_view Source, std::size_t Length) {
    static std::mutex Lock;
    static std::string KeptSource;
    static TSourceBlock Kept;
    const std::lock_guard<std::mutex> Locked(Lock);
    if (Kept.Chars && KeptSource == Source)
        return Length >= MapFrom ? Kept : TSourceBlock{};
    const std::size_t Size = BlockSize(Source.size());
    if (Length < Size)
        return {};
    TSourceBlock Made{MapNewFile(Size), Size};
    if (!Made.Chars)
        return {};
    for (std::size_t At = 0; At < Size; At += Source.size())
        std::memcpy(Made.Chars.get() + At, Source.data(), Source.size());
    if (!Seal(*std::get_deleter<TMemoryFile>(Made.Chars)))
        return {};
    KeptSource = Source;
    Kept = Made;
    return Made;
}

} // namespace

String RepeatFillText(std::string_view Source, std::size_t Length) {
    const TSourceBlock Kept = Block(Source, Length);
    if (!Kept.Chars)
        return {};
    const int Fd = std::get_deleter<TMemoryFile>(Kept.Chars)->Fd;
    std::shared_ptr<const char> Chars = MapRepeated(Fd, Kept.Size, Length, Kept.Chars);
    return Chars ? String::Adopt(std::move(Chars), Length) : String();
}

std::shared_ptr<char> AllocateSharedText(std::size_t Length) {
    if (Length >= ShareFrom)
        return MapNewFile(Length);
    return Length >= MapAnonymousFrom ? MapAnonymous(Length) : nullptr;
}

TSharedBytes ShareBytes(const char* Data, std::size_t Size,
                        const std::shared_ptr<const void>& Keep) {
    if (const auto* Text = std::get_deleter<TRepeatedText>(Keep))
        if (Data >= Text->Base && Size <= Text->Length - std::size_t(Data - Text->Base))
            return {fcntl(Text->Fd, F_DUPFD_CLOEXEC, 0), std::size_t(Data - Text->Base),
                    Text->BlockSize, Text->Length};
    if (const auto* File = std::get_deleter<TMemoryFile>(Keep)) {
        const auto* Base = static_cast<const char*>(File->Base);
        if (Data >= Base && Size <= File->Size - std::size_t(Data - Base) && Seal(*File))
            return {fcntl(File->Fd, F_DUPFD_CLOEXEC, 0), std::size_t(Data - Base)};
    }
    return {Size > 0 ? SealedCopy(Data, Size) : -1, 0};
}

bool SealSharedText(const std::shared_ptr<const void>& Keep) {
    const auto* File = std::get_deleter<TMemoryFile>(Keep);
    return !File || Seal(*File);
}
