// Long texts in memory files that another process maps: the bytes handed on are the text's own
// pages, not a copy; short texts and texts from elsewhere are copied into a file of their own.

#include "SharedText.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr std::size_t Long = 1 << 20;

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

TEST(SharedTextTest, ShortTextsAreLeftToTheHeap) {
    EXPECT_EQ(AllocateSharedText(100), nullptr);
    EXPECT_NE(AllocateSharedText(Long), nullptr);
}

TEST(SharedTextTest, AnotherMappingSeesTheTextsOwnPages) {
    const std::shared_ptr<char> Chars = AllocateSharedText(Long);
    ASSERT_NE(Chars, nullptr);
    std::memset(Chars.get(), 'a', Long);
    const std::shared_ptr<const void> Keep = Chars;
    // A slice of it, as the clipboard may hold.
    const TSharedBytes Bytes = ShareBytes(Chars.get() + 4096 + 5, 100, Keep);
    EXPECT_EQ(Bytes.Offset, 4096u + 5);
    void* Base = mmap(nullptr, Long, PROT_READ, MAP_SHARED, Bytes.Fd, 0);
    ASSERT_NE(Base, MAP_FAILED);
    close(Bytes.Fd);
    // Written after the other mapping was made, and seen through it: the same pages.
    Chars.get()[4096 + 5] = 'b';
    EXPECT_EQ(static_cast<const char*>(Base)[4096 + 5], 'b');
    munmap(Base, Long);
}

TEST(SharedTextTest, TextsFromElsewhereAreCopiedIntoAFileOfTheirOwn) {
    const std::string Heap(5000, 'x');
    const std::shared_ptr<const void> None;
    EXPECT_EQ(MappedElsewhere(ShareBytes(Heap.data(), Heap.size(), None), Heap.size()), Heap);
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
