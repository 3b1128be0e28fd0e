/*
 * Checks the fill text against a slow model, then the same text cut into pieces, and last the
 * String that holds it. Expected() is the model for the whole text, while the piece tests take
 * GenerateFillText itself as their reference, so a fault in the text shows in the amount tests
 * first. The storage tests pass a TTextMemory to steer where the characters go and tell the
 * outcome by comparing addresses.
 */
#include "FillText.h"
#include "SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

const std::size_t L = SourceText.size();

// The source ends in one space and starts with a letter, so copies can be joined with nothing put
// between them: "mactabis. " and "Lorem" meet with a single space.
TEST(SourceTextTest, HasItsLengthAndEnds) {
    EXPECT_EQ(L, 19303u);
    EXPECT_EQ(SourceText.front(), 'L');
    EXPECT_EQ(SourceText.substr(L - 10), "mactabis. ");
    EXPECT_TRUE(SourceText.starts_with("Lorem ipsum dolor sit amet,"));
    EXPECT_EQ(SourceText.find("  "), std::string_view::npos);
    for (char C : SourceText)
        ASSERT_TRUE(C >= 32 && C < 127) << "not printable ASCII: " << int(C);
}

// The rule written out the slow, obvious way.
std::string Expected(std::int64_t N) {
    // Without this a negative N would become a huge size_t and the loop would go on appending, and
    // for 0 back() would be called on an empty string, which is undefined.
    if (N <= 0)
        return {};
    std::string Text;
    while (Text.size() < static_cast<std::size_t>(N))
        Text += SourceText;
    Text.resize(static_cast<std::size_t>(N));
    // The last character is replaced, so the length stays N: at 19303 the closing space becomes
    // the full stop ("mactabis.."), at 19304 the L of the second copy does ("mactabis. .").
    Text.back() = '.';
    return Text;
}

struct AmountCase {
    std::int32_t Amount;
    const char* Ending; // what the text must end with ("" = check length only)
};

class FillTextAmount : public testing::TestWithParam<AmountCase> {};

TEST_P(FillTextAmount, FollowsTheRule) {
    const auto [Amount, Ending] = GetParam();
    const String Text = GenerateFillText(SourceText, Amount);
    const std::string Want = Expected(Amount);
    ASSERT_EQ(Text.Length(), Want.size());
    EXPECT_TRUE(Text.View() == Want);
    EXPECT_TRUE(Text.View().ends_with(Ending)) << Text.View().substr(Text.Length() - 20);
    if (Amount > 0) {
        EXPECT_EQ(Text.View().back(), '.');
    }
}

// 19303 * 7 + 11 is seven whole copies and "Lorem ipsum", whose m gives way to the full stop. The
// lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FillTextAmount,
    testing::Values(AmountCase{0, ""}, AmountCase{-1, ""}, AmountCase{-2147483647 - 1, ""},
                    AmountCase{1, "."}, AmountCase{2, "L."}, AmountCase{100, "Nulla ultrices urn."},
                    AmountCase{500, "."}, AmountCase{19302, "mactabis."},
                    AmountCase{19303, "mactabis.."}, AmountCase{19304, "mactabis. ."},
                    AmountCase{50000, "."}, AmountCase{19303 * 7 + 11, "Lorem ipsu."},
                    AmountCase{3000000, "."}));

// The pieces put end to end are the text itself, whatever the piece size, around every
// border between one piece and the next and between one copy of the source and the next.
struct PieceCase {
    std::int32_t Amount;
    std::size_t PieceSize;
};

class FillTextPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(FillTextPieces, JoinToTheText) {
    const auto [Amount, PieceSize] = GetParam();
    std::string Joined;
    std::size_t Largest = 0;
    EXPECT_TRUE(ForEachFillTextPiece(SourceText, Amount, PieceSize, [&](std::string_view Piece) {
        Joined += Piece;
        Largest = std::max(Largest, Piece.size());
        return true;
    }));
    EXPECT_TRUE(Joined == GenerateFillText(SourceText, Amount).View()) << Joined.size();
    // A piece may be larger than asked for: with a PieceSize of 1 the limit is one whole copy,
    // 19303.
    EXPECT_LE(Largest, std::max(PieceSize, L));
}

// 54 copies are 1042362 characters, the most whole copies that fit in 1 MiB (1048576), so the last
// two cases end just past that border and exactly on it. Amounts of 0 and below must still return
// true, with nothing joined.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FillTextPieces,
    testing::Values(PieceCase{0, 1 << 20}, PieceCase{-5, 1 << 20}, PieceCase{1, 1 << 20},
                    PieceCase{19303, 1}, PieceCase{19304, 1}, PieceCase{2 * 19303, 19303},
                    PieceCase{2 * 19303 + 1, 19303}, PieceCase{3 * 19303 - 1, 19303},
                    PieceCase{5000000, 1 << 20}, PieceCase{5000000, 100000},
                    PieceCase{54 * 19303 + 1, 1 << 20}, PieceCase{54 * 19303, 1 << 20}));

// A million characters need more than fifty pieces of this size. The third call returns false, and
// the walk must then end at once and pass the false on.
TEST(FillTextTest, PiecesStopWhenTheWriterDoes) {
    int Calls = 0;
    EXPECT_FALSE(ForEachFillTextPiece(SourceText, 1000000, 19303, [&](std::string_view) {
        ++Calls;
        return Calls < 3;
    }));
    EXPECT_EQ(Calls, 3);
}

TEST(FillTextTest, TwoCharactersAndOne) {
    EXPECT_EQ(GenerateFillText(SourceText, 1).View(), ".");
    EXPECT_EQ(GenerateFillText(SourceText, 2).View(), "L.");
}

TEST(FillTextTest, CopiesFollowEachOtherAfterTheSpace) {
    const String Text = GenerateFillText(SourceText, 50000);
    EXPECT_EQ(Text.View().substr(L - 10, 21), "mactabis. Lorem ipsum");
    EXPECT_EQ(Text.View().substr(2 * L - 10, 21), "mactabis. Lorem ipsum");
}

TEST(FillTextTest, EmptySourceIsRefused) {
    EXPECT_THROW(GenerateFillText("", 5), std::invalid_argument);
    EXPECT_TRUE(GenerateFillText("", 0).IsEmpty());
}

TEST(StringTest, CopiesShareTheirCharacters) {
    const String A = GenerateFillText(SourceText, 1000);
    const String B = A;
    EXPECT_EQ(A.Data(), B.Data());
    EXPECT_EQ((String("ab") + "cd").View(), "abcd");
    EXPECT_EQ(String().Data()[0], '\0');
}

// Its characters are read only to everyone who holds them.
static_assert(std::is_same_v<String::Storage::element_type, const char>);

// Whole is gone when the slice is read, so the checks after the block hold only if the slice has a
// share in the storage. A length past the end is cut short (998, 10 gives 2 characters), and a
// start past it gives an empty string.
TEST(StringTest, ASliceSharesTheCharactersAndKeepsThemAlive) {
    String Slice;
    const char* Inside = nullptr;
    {
        const String Whole = GenerateFillText(SourceText, 1000);
        Slice = Whole.Slice(6, 5);
        Inside = Whole.Data() + 6;
        EXPECT_EQ(Whole.Slice(0, 1000).Data(), Whole.Data());
        EXPECT_EQ(Whole.Slice(998, 10).View(), Whole.View().substr(998));
        EXPECT_TRUE(Whole.Slice(2000, 1).IsEmpty());
    }
    EXPECT_EQ(Slice.Data(), Inside);
    EXPECT_EQ(Slice.View(), "ipsum");
}

// Where a platform's text memory puts the characters.
class StringStorageTest : public testing::Test {
protected:
    // Static, so the allocator lambdas can reach it without a capture. It outlives each test and
    // has to be cleared before use.
    static inline std::vector<std::size_t> Asked;
    static inline char Arena[4096];
};

TEST_F(StringStorageTest, BuildTakesTheCharactersFromTheAllocator) {
    Asked.clear();
    const TTextMemory Memory{[](std::size_t Length) {
        Asked.push_back(Length);
        return std::shared_ptr<char>(Arena, [](char*) {});
    }};
    const String Text = GenerateFillText(SourceText, 1000, Memory);
    EXPECT_EQ(Text.Data(), Arena);
    EXPECT_EQ(Asked, std::vector<std::size_t>{1000});
    // Copies, slices and the characters' keeper share that storage.
    EXPECT_EQ(String(Text).Data(), Arena);
    EXPECT_EQ(Text.Slice(10, 5).Data(), Arena + 10);
    EXPECT_EQ(Text.Chars().get(), Arena);
    // Nothing is asked for an empty string.
    EXPECT_TRUE(GenerateFillText(SourceText, 0, Memory).IsEmpty());
    EXPECT_EQ(Asked.size(), 1u);
}

TEST_F(StringStorageTest, WhatTheAllocatorLeavesGoesToTheHeap) {
    // An empty pointer means that the allocator declines, and the build goes on with the heap; a
    // throw, in the next test, reaches the caller instead.
    const TTextMemory Memory{[](std::size_t) { return std::shared_ptr<char>(); }};
    const String Text = GenerateFillText(SourceText, 1000, Memory);
    EXPECT_EQ(Text.Length(), 1000u);
    EXPECT_EQ(Text.View().back(), '.');
    EXPECT_NE(Text.Data(), Arena);
}

TEST_F(StringStorageTest, AnAllocatorThatThrowsFailsTheBuild) {
    const TTextMemory Memory{[](std::size_t) -> std::shared_ptr<char> { throw std::bad_alloc(); }};
    EXPECT_THROW(GenerateFillText(SourceText, 1000, Memory), std::bad_alloc);
    EXPECT_EQ(String("ab").View(), "ab");
}

// A repeater's text is the fill text; one that declines leaves the text to the write.
TEST_F(StringStorageTest, TheRepeatersTextOrTheWrittenOne) {
    static const String Repeated = GenerateFillText(SourceText, 1000);
    // With no allocator only the repeater is in play. It has a string for 1000 characters; the
    // empty String for other lengths means it declines. The equal address below shows that its
    // string is handed on uncopied.
    const TTextMemory Repeating{nullptr, [](std::string_view, std::size_t Length) {
                                    return Length == 1000 ? Repeated : String();
                                }};
    EXPECT_EQ(GenerateFillText(SourceText, 1000, Repeating).Data(), Repeated.Data());
    const String Written = GenerateFillText(SourceText, 999, Repeating);
    EXPECT_EQ(Written, GenerateFillText(SourceText, 999));
    EXPECT_NE(Written.Data(), Repeated.Data());
}

} // namespace
