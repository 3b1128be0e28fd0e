// Long fill texts mapped from one block of the repeated source: byte for byte the text the plain
// write makes, on either side of every boundary of the mapping; the plain write wherever a
// memory file or a mapping cannot be had; the storage released with the last copy.

#include "RepeatedText.h"
#include "FillText.h"
#include "Proc.h"
#include "SharedText.h"
#include "SourceText.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

const std::size_t Page = std::size_t(sysconf(_SC_PAGESIZE));
const std::size_t Period = SourceText.size();
const std::size_t Block = Period * Page; // the period is odd, so one of each is whole
constexpr std::size_t Largest = 2147483647;
constexpr std::size_t Chunk = 4 << 20;

// The source repeated over a period and a chunk: any Chunk bytes of the plain text from position
// P on (but the final period) are the Chunk bytes from P mod the period on.
const std::string& Repeated(std::string_view Source) {
    static std::string Source_, Text;
    if (Source_ != Source) {
        Source_ = Source;
        Text.clear();
        while (Text.size() < Source.size() + Chunk)
            Text += Source;
    }
    return Text;
}

// Whether Text is, byte for byte, the first Length characters of Source repeated with the last
// replaced by a period; every byte is compared.
testing::AssertionResult IsFillText(const String& Text, std::string_view Source,
                                    std::size_t Length) {
    if (Text.Length() != Length)
        return testing::AssertionFailure() << Text.Length() << " characters, not " << Length;
    const std::string& Want = Repeated(Source);
    for (std::size_t At = 0; At + 1 < Length; At += Chunk) {
        const std::size_t Size = std::min(Chunk, Length - 1 - At);
        if (std::memcmp(Text.Data() + At, Want.data() + At % Source.size(), Size) != 0)
            return testing::AssertionFailure() << "differs in the " << Size << " bytes at " << At;
    }
    if (Text.Data()[Length - 1] != '.')
        return testing::AssertionFailure() << "does not end in a period";
    return testing::AssertionSuccess();
}

bool IsMapped(const String& Text) {
    return std::get_deleter<TRepeatedText>(Text.Chars()) != nullptr;
}

// A sanitizer's allocator maps and keeps ranges of its own as the fall-back write allocates,
// so the count of mappings below says something only without one (nor does a process starved
// of descriptors, there).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// What a text could leave mapped: the mappings of its memory files, and any inaccessible range
// of at least Size bytes (one reserved for a text); the heap's and the threads' come and go.
std::size_t Mappings(std::size_t Size = 64 << 20) {
    std::istringstream Maps(ProcFile(0, "maps"));
    std::size_t Count = 0;
    for (std::string Line; std::getline(Maps, Line);) {
        const std::size_t From = std::stoull(Line, nullptr, 16);
        const std::size_t To = std::stoull(Line.substr(Line.find('-') + 1), nullptr, 16);
        // Mappings of the text's memory files, and large reserved ranges, which hold no pages.
        // (A large readable range may be the allocator's: a sanitizer's keeps what it frees.)
        const bool Reserved = Line.find(" ---p ") != std::string::npos && To - From >= Size;
        Count += Line.find("memfd:lorem-filler-text") != std::string::npos || Reserved;
    }
    return Count;
}

// A source of its own for each test that needs the block not yet made: the block is kept per
// source, for the process's life.
std::string FreshSource(char First) {
    std::string Source(SourceText);
    Source[0] = First;
    return Source;
}

class RepeatedTextTest : public testing::Test {
protected:
    // The fill text with the repeater of the program's text memory (the heap for the rest).
    static String GenerateFillText(std::string_view Source, std::int32_t Amount) {
        return ::GenerateFillText(Source, Amount, TTextMemory{nullptr, RepeatFillText});
    }
};

// Amounts on either side of a block, a page, a period, a megabyte and the largest.
const std::size_t Amounts[] = {
    1 << 20,
    (1 << 20) + 1,
    Block - 1,
    Block,
    Block + 1,
    Block + Page - 1,
    Block + Page,
    Block + Page + 1,
    2 * Block - 1,
    2 * Block,
    2 * Block + 1,
    Period * 5000 - 1,
    Period * 5000,
    Period * 5000 + 1,
    Page * 100000 - 1,
    Page * 100000,
    Page * 100000 + 1,
    Largest / Block* Block,
    Largest / Page* Page,
    Largest - 1,
    Largest,
};

TEST_F(RepeatedTextTest, IsTheFillTextByteForByteAtEveryBoundary) {
    // The block is made by the first text that is as long as it.
    ASSERT_TRUE(IsMapped(GenerateFillText(SourceText, std::int32_t(Block))));
    for (const std::size_t Amount : Amounts) {
        const String Text = GenerateFillText(SourceText, std::int32_t(Amount));
        EXPECT_TRUE(IsMapped(Text)) << Amount;
        EXPECT_TRUE(IsFillText(Text, SourceText, Amount)) << Amount;
    }
}

TEST_F(RepeatedTextTest, ShortTextsAreWritten) {
    ASSERT_TRUE(IsMapped(GenerateFillText(SourceText, std::int32_t(Block))));
    for (const std::size_t Amount :
         {std::size_t(1), std::size_t(2), Period + 1, Page * 10, std::size_t(1 << 20) - 1}) {
        const String Text = GenerateFillText(SourceText, std::int32_t(Amount));
        EXPECT_FALSE(IsMapped(Text)) << Amount;
        EXPECT_TRUE(IsFillText(Text, SourceText, Amount)) << Amount;
    }
}

TEST_F(RepeatedTextTest, TheBlockIsMadeOnlyByATextAsLongAsIt) {
    const std::string Source = FreshSource('X');
    for (const std::size_t Amount : {std::size_t(1 << 20), Block / 2, Block - 1}) {
        const String Text = GenerateFillText(Source, std::int32_t(Amount));
        EXPECT_FALSE(IsMapped(Text)) << Amount;
        EXPECT_TRUE(IsFillText(Text, Source, Amount)) << Amount;
    }
    EXPECT_TRUE(IsMapped(GenerateFillText(Source, std::int32_t(Block))));
    // From then on texts from a megabyte on are mapped from it.
    EXPECT_TRUE(IsMapped(GenerateFillText(Source, 1 << 20)));
}

TEST_F(RepeatedTextTest, OtherSourcesHaveBlocksOfTheirOwn) {
    // A short source's block is a page or a few; its texts follow the same rule.
    for (const std::string_view Source :
         {std::string_view("ab"), std::string_view("Lorem "), SourceText})
        for (const std::size_t Amount : {Block + 1, std::size_t(1 << 20)}) {
            const String Text = GenerateFillText(Source, std::int32_t(Amount));
            const std::size_t Size = Source.size();
            EXPECT_TRUE(IsMapped(Text)) << Size << " " << Amount;
            EXPECT_TRUE(IsFillText(Text, Source, Amount)) << Size << " " << Amount;
        }
}

// A mapper that fails at its FailAt-th mapping (0: the range, then the blocks in order, the last
// page last), and maps as mmap does otherwise.
TMapper FailingAt(int FailAt) {
    return [FailAt, Step = 0](void* At, std::size_t Size, int Protection, int Flags, int Fd,
                              off_t Offset) mutable {
        return Step++ == FailAt ? MAP_FAILED : mmap(At, Size, Protection, Flags, Fd, Offset);
    };
}

TEST_F(RepeatedTextTest, EachMappingThatFailsLeavesNothingMapped) {
    const std::size_t Amount = 3 * Block + 5;
    const String Made = GenerateFillText(SourceText, std::int32_t(Block));
    ASSERT_TRUE(IsMapped(Made));
    const TSharedBytes Shared = ShareBytes(Made.Data(), Made.Length(), Made.Chars());
    ASSERT_GE(Shared.Fd, 0);
    const std::size_t Before = Mappings();
    // The range, the three blocks, the last page.
    for (int Step = 0; Step <= 4; ++Step) {
        EXPECT_EQ(MapRepeated(Shared.Fd, Block, Amount, nullptr, FailingAt(Step)), nullptr) << Step;
        if (!Sanitized) {
            EXPECT_EQ(Mappings(), Before) << Step;
        }
    }
    // One past the last: the text is mapped.
    const std::shared_ptr<const char> Text =
        MapRepeated(Shared.Fd, Block, Amount, nullptr, FailingAt(5));
    ASSERT_NE(Text, nullptr);
    EXPECT_TRUE(IsFillText(String::Adopt(Text, Amount), SourceText, Amount));
    close(Shared.Fd);
}

TEST_F(RepeatedTextTest, NoMemoryFileForTheBlockLeavesTheWrite) {
    // The sanitizers' own checks need a descriptor (to see whether memory is readable), and
    // report a fault where none is when the process has none left.
    if (Sanitized)
        GTEST_SKIP() << "a process without descriptors leaves the sanitizers blind";
    const std::string Source = FreshSource('Y');
    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &Old), 0);
    // No descriptor is left: memfd_create fails as on a process out of them.
    const int Next = dup(0);
    ASSERT_GE(Next, 0);
    close(Next);
    const rlimit None{rlim_t(Next), Old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &None), 0);
    const String Text =
        ::GenerateFillText(Source, std::int32_t(Block + 1), {AllocateSharedText, RepeatFillText});
    setrlimit(RLIMIT_NOFILE, &Old);
    EXPECT_FALSE(IsMapped(Text));
    EXPECT_TRUE(IsFillText(Text, Source, Block + 1));
    // With descriptors again, the block is made.
    EXPECT_TRUE(IsMapped(GenerateFillText(Source, std::int32_t(Block + 1))));
}

TEST_F(RepeatedTextTest, TheLastCopyUnmapsTheText) {
    ASSERT_TRUE(IsMapped(GenerateFillText(SourceText, std::int32_t(Block))));
    const std::size_t Before = Mappings();
    {
        String Tail;
        {
            const String Text = GenerateFillText(SourceText, std::int32_t(Largest));
            Tail = Text.Slice(Largest - 10, 10);
        }
        EXPECT_GT(Mappings(), Before) << "a slice keeps the text";
        EXPECT_EQ(Tail.View().back(), '.');
    }
    if (!Sanitized) {
        EXPECT_EQ(Mappings(), Before);
    }
}

// What the keeper is handed: the block's file and the text's layout, from which it maps the same
// text; a slice's bytes are found at their place in it.
TEST_F(RepeatedTextTest, AnotherMappingFromTheSharedBlockIsTheSameText) {
    const String Text = GenerateFillText(SourceText, std::int32_t(Largest));
    ASSERT_TRUE(IsMapped(Text));
    const std::size_t From = Largest - 3 * Block - 7;
    const TSharedBytes Bytes = ShareBytes(Text.Data() + From, Largest - From, Text.Chars());
    ASSERT_GE(Bytes.Fd, 0);
    EXPECT_EQ(Bytes.Offset, From);
    EXPECT_EQ(Bytes.BlockSize, Block);
    EXPECT_EQ(Bytes.Length, Largest);
    const int Fd = Bytes.Fd;
    const std::shared_ptr<const char> Again =
        MapRepeated(Fd, Bytes.BlockSize, Bytes.Length,
                    std::shared_ptr<const void>(nullptr, [Fd](const void*) { close(Fd); }));
    ASSERT_NE(Again, nullptr);
    EXPECT_NE(Again.get(), Text.Data());
    EXPECT_TRUE(IsFillText(String::Adopt(Again, Largest), SourceText, Largest));
}

} // namespace
