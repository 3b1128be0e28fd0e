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

// Shorter texts are copied when they are handed on, which costs less than a file of their own.
constexpr std::size_t ShareFrom = 64 * 1024;
// A memory file's pages cost more to fault in one by one than the heap's: from this size on
// they are put in place ahead, in parts side by side.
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
    if (Length < PopulateFrom)
        return true;
    const std::size_t Page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t Part = (Length / PopulateParts + Page - 1) / Page * Page;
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

std::shared_ptr<char> MapNewFile(std::size_t Length) {
    const int Fd = memfd_create("lorem-filler-text", MFD_CLOEXEC);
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
    mprotect(Made.Chars.get(), Size, PROT_READ);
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
    return Length >= ShareFrom ? MapNewFile(Length) : nullptr;
}

TSharedBytes ShareBytes(const char* Data, std::size_t Size,
                        const std::shared_ptr<const void>& Keep) {
    if (const auto* Text = std::get_deleter<TRepeatedText>(Keep))
        if (Data >= Text->Base && Size <= Text->Length - std::size_t(Data - Text->Base))
            return {fcntl(Text->Fd, F_DUPFD_CLOEXEC, 0), std::size_t(Data - Text->Base),
                    Text->BlockSize, Text->Length};
    if (const auto* File = std::get_deleter<TMemoryFile>(Keep)) {
        const auto* Base = static_cast<const char*>(File->Base);
        if (Data >= Base && Size <= File->Size - std::size_t(Data - Base))
            return {fcntl(File->Fd, F_DUPFD_CLOEXEC, 0), std::size_t(Data - Base)};
    }
    const std::shared_ptr<char> Copy = Size > 0 ? MapNewFile(Size) : nullptr;
    if (!Copy)
        return {};
    std::memcpy(Copy.get(), Data, Size);
    return {fcntl(std::get_deleter<TMemoryFile>(Copy)->Fd, F_DUPFD_CLOEXEC, 0), 0};
}
