/*
 * Builds a long read-only text from shared mappings of one block. MapRepeated reserves the address
 * range, lays the blocks over it, then writes the period into the last page. TRepeatedText is the
 * shared pointer's deleter, and also clears up when a mapping step fails.
 */
#include "RepeatedText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

void TRepeatedText::operator()(const char*) const {
    munmap(Base, Reserved);
}

std::shared_ptr<const char> MapRepeated(int Fd, std::size_t BlockSize, std::size_t Length,
                                        std::shared_ptr<const void> Block, const TMapper& Map) {
    const std::size_t Page = std::size_t(sysconf(_SC_PAGESIZE));
    if (Length == 0 || BlockSize == 0 || BlockSize % Page != 0)
        return nullptr;
    // With 4096-byte pages, Length 10000 gives Reserved 12288 and Last 8192, and the period goes
    // to offset 9999.
    const std::size_t Reserved = (Length + Page - 1) / Page * Page;
    const std::size_t Last = Reserved - Page;
    // Reserving first lets MAP_FIXED replace only addresses this range already owns.
    void* Range =
        Map(nullptr, Reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (Range == MAP_FAILED)
        return nullptr;
    char* Base = static_cast<char*>(Range);
    const TRepeatedText Text{Base, Reserved, Fd, BlockSize, Length, std::move(Block)};
    bool Mapped = true;
    for (std::size_t At = 0; Mapped && At < Last; At += BlockSize) {
        // The final block is cut short so that it stops where the private page begins.
        const std::size_t Size = std::min(BlockSize, Last - At);
        Mapped = Map(Base + At, Size, PROT_READ, MAP_SHARED | MAP_FIXED, Fd, 0) != MAP_FAILED;
    }
    // The last page, a private copy of the block's page at the same place, with the period.
    Mapped = Mapped && Map(Base + Last, Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, Fd,
                           off_t(Last % BlockSize)) != MAP_FAILED;
    if (Mapped) {
        Base[Length - 1] = '.';
        Mapped = mprotect(Base + Last, Page, PROT_READ) == 0;
    }
    if (!Mapped) {
        Text(nullptr);
        return nullptr;
    }
    try {
        return std::shared_ptr<const char>(Base, Text);
    } catch (...) {
        Text(nullptr);
        throw;
    }
}
