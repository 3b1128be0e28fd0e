#include "SharedText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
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

} // namespace

std::shared_ptr<char> AllocateSharedText(std::size_t Length) {
    return Length >= ShareFrom ? MapNewFile(Length) : nullptr;
}

TSharedBytes ShareBytes(const char* Data, std::size_t Size,
                        const std::shared_ptr<const void>& Keep) {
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
