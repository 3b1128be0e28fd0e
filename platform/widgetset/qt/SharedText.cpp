#include "SharedText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// Shorter texts are copied when they are handed on, which costs less than a file of their own.
constexpr std::size_t ShareFrom = 64 * 1024;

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
