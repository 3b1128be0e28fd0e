// Long texts in memory files that another process maps: the bytes handed on are the text's own
// pages, not a copy; shorter texts and texts from elsewhere are copied into a file of their own.
// Every file handed on is sealed: nobody writes into it, grows it or cuts it short.

#include "SharedText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t Long = 64 << 20;

// The inode of the file mapped at Address in this process (0 for anonymous memory).
ino_t MappedInode(const void* Address) {
    std::ifstream Maps("/proc/self/maps");
    const auto At = reinterpret_cast<std::uintptr_t>(Address);
    for (std::string Line; std::getline(Maps, Line);) {
        std::istringstream Fields(Line);
        std::uintptr_t From = 0, To = 0;
        char Dash;
        std::string Permissions, Offset, Device;
        ino_t Inode = 0;
        Fields >> std::hex >> From >> Dash >> To >> Permissions >> Offset >> Device >> std::dec >>
            Inode;
        if (From <= At && At < To)
            return Inode;
    }
    return 0;
}

// Whether Fd is sealed against writing, growing and shrinking, and refuses each of them.
testing::AssertionResult Sealed(int Fd) {
    constexpr int All = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;
    const int Seals = fcntl(Fd, F_GET_SEALS);
    if (Seals < 0 || (Seals & All) != All)
        return testing::AssertionFailure() << "seals " << Seals;
    struct stat Info {};
    fstat(Fd, &Info);
    if (pwrite(Fd, "HACKED", 6, 0) >= 0 || ftruncate(Fd, 0) == 0 ||
        ftruncate(Fd, Info.st_size + 4096) == 0)
        return testing::AssertionFailure() << "a write or a new size went through";
    return testing::AssertionSuccess();
}

// The Size bytes at Offset of Fd as another process would map them; closes Fd.
std::string MappedElsewhere(TSharedBytes Bytes, std::size_t Size, const char** At = nullptr) {
    EXPECT_GE(Bytes.Fd, 0);
    void* Base = mmap(nullptr, Bytes.Offset + Size, PROT_READ, MAP_SHARED, Bytes.Fd, 0);
    close(Bytes.Fd);
    EXPECT_NE(Base, MAP_FAILED);
    if (Base == MAP_FAILED)
        return {};
    const char* Data = static_cast<const char*>(Base) + Bytes.Offset;
    std::string Copy(Data, Size);
    if (At)
        *At = Data;
    munmap(Base, Bytes.Offset + Size);
    return Copy;
}

// Below 64 MiB a memory file's pages would cost a Generate more than the program's own memory:
// a short text is left to the heap, a longer one gets an anonymous mapping of its own, and either
// is copied into a sealed file of its own when handed on.
TEST(SharedTextTest, ShorterTextsLiveInTheProgramsOwnMemory) {
    EXPECT_EQ(AllocateSharedText(100), nullptr);
    constexpr std::size_t Shorter = 50000000;
    const std::shared_ptr<char> Chars = AllocateSharedText(Shorter);
    ASSERT_NE(Chars, nullptr);
    EXPECT_EQ(MappedInode(Chars.get()), 0u) << "it lives in a file";
    std::memset(Chars.get(), 's', Shorter);
    const TSharedBytes Copy = ShareBytes(Chars.get(), Shorter, Chars);
    EXPECT_TRUE(Sealed(Copy.Fd));
    EXPECT_EQ(MappedElsewhere(Copy, Shorter), std::string(Shorter, 's'));
    const std::shared_ptr<char> Longer = AllocateSharedText(Long);
    ASSERT_NE(Longer, nullptr);
    EXPECT_NE(MappedInode(Longer.get()), 0u);
}

TEST(SharedTextTest, TheTextsOwnFileIsHandedOnSealed) {
    const std::shared_ptr<char> Chars = AllocateSharedText(Long);
    ASSERT_NE(Chars, nullptr);
    std::memset(Chars.get(), 'a', Long);
    const std::shared_ptr<const void> Keep = Chars;
    // A slice of it, as the clipboard may hold.
    const TSharedBytes Bytes = ShareBytes(Chars.get() + 4096 + 5, 100, Keep);
    EXPECT_EQ(Bytes.Offset, 4096u + 5);
    struct stat Info {};
    ASSERT_EQ(fstat(Bytes.Fd, &Info), 0);
    EXPECT_EQ(Info.st_ino, MappedInode(Chars.get())) << "a copy was handed on";
    EXPECT_TRUE(Sealed(Bytes.Fd));
    // The text reads on at the same place.
    EXPECT_EQ(std::string(Chars.get(), 8), "aaaaaaaa");
    EXPECT_EQ(MappedElsewhere(Bytes, 100), std::string(100, 'a'));
}

TEST(SharedTextTest, ATextIsSealedBeforeItIsOffered) {
    const std::shared_ptr<char> Chars = AllocateSharedText(Long);
    ASSERT_NE(Chars, nullptr);
    std::memset(Chars.get(), 'o', Long);
    EXPECT_TRUE(SealSharedText(Chars));
    EXPECT_TRUE(SealSharedText(Chars)) << "a second time";
    const TSharedBytes Bytes = ShareBytes(Chars.get(), Long, Chars);
    EXPECT_TRUE(Sealed(Bytes.Fd));
    EXPECT_EQ(MappedElsewhere(Bytes, Long), std::string(Long, 'o'));
    // Nothing to seal on the heap.
    EXPECT_TRUE(SealSharedText(std::make_shared<int>(1)));
}

TEST(SharedTextTest, TextsFromElsewhereAreCopiedIntoAFileOfTheirOwn) {
    const std::string Heap(5000, 'x');
    const std::shared_ptr<const void> None;
    const TSharedBytes Copy = ShareBytes(Heap.data(), Heap.size(), None);
    EXPECT_TRUE(Sealed(Copy.Fd));
    EXPECT_EQ(MappedElsewhere(Copy, Heap.size()), Heap);
    const std::shared_ptr<char> Chars = AllocateSharedText(Long);
    ASSERT_NE(Chars, nullptr);
    // Bytes that lie outside the file it keeps are not taken from it.
    const std::shared_ptr<const void> Keep = Chars;
    EXPECT_EQ(MappedElsewhere(ShareBytes(Heap.data(), Heap.size(), Keep), Heap.size()), Heap);
}

TEST(SharedTextTest, TheFileOutlivesTheText) {
    TSharedBytes Bytes;
    {
        const std::shared_ptr<char> Chars = AllocateSharedText(Long);
        ASSERT_NE(Chars, nullptr);
        std::memset(Chars.get(), 'z', Long);
        Bytes = ShareBytes(Chars.get(), Long, Chars);
    }
    EXPECT_EQ(MappedElsewhere(Bytes, Long), std::string(Long, 'z'));
}

} // namespace
