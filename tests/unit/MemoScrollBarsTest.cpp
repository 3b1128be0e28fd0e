// A memo's scroll bars: the horizontal range without wrap, the vertical bar's mapping of a
// text's bytes onto a 32-bit range, up to the largest text the program makes.
#include "MemoScrollBars.h"
#include "LargestAmount.h"
#include "MemoCaret.h"
#include "MemoTestLines.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

using namespace MemoTest;

// A line of 100 and one of 30 in a view 20 wide: the longer line alone decides the range. Max is
// the full width less one page, so it comes to 81 + Margin.
TEST(MemoScrollBars, WithoutWrapTheWidestLineSetsTheHorizontalRange) {
    const std::string Text = std::string(100, 'x') + "\n" + std::string(30, 'y');
    TMemoLines Lines = MakeLines(Text, 20, 5, false);
    TMemoCaret Caret;
    const TMemoScrollBars Bars;
    EXPECT_EQ(Bars.Horizontal(Lines).Max, 100 + 2 * Margin + 1 - (20 + Margin));
    EXPECT_EQ(Bars.Horizontal(Lines).Page, 20 + Margin);
    // The caret at the end of the long line brings it into view, and Home back again.
    Caret.KeyDown(Lines, TMemoKey::End, {});
    EXPECT_GT(Bars.Horizontal(Lines).Value, 0);
    const TMemoRect Box = Lines.OffsetRect(Caret.CaretPos());
    // An empty box would make the two bounds below meaningless, so the test stops here.
    ASSERT_FALSE(Box.IsEmpty());
    EXPECT_GE(Box.Left, 0);
    EXPECT_LE(Box.Left, 20 + Margin);
    Caret.KeyDown(Lines, TMemoKey::Home, {});
    EXPECT_EQ(Bars.Horizontal(Lines).Value, 0);
    Lines.SetWordWrap(true);
    Lines.EnsureLayout();
    EXPECT_EQ(Bars.Horizontal(Lines).Max, 0);
    // The 100 unbroken letters wrap at every 20th, and those five rows fill the view; the second
    // line starts at 101, below it.
    EXPECT_EQ(Lines.VisibleLineStarts(), Starts({0, 20, 40, 60, 80}));
}

TEST(MemoScrollBars, AWiderViewAtTheEndStillEndsWithTheLastLine) {
    const std::string Text = Words(5000, false);
    TMemoLines Lines = MakeLines(Text, 20, 6);
    const TMemoScrollBars Bars;
    Lines.ScrollToEnd();
    const TMemoPos Top = Lines.TopOffset();
    // Wider rows hold more text, so fewer remain below the old top. The top has to move back to
    // keep the last page full.
    Lines.SetViewSize(40 + Margin, 6 + TMemoLines::TopMargin);
    Lines.EnsureLayout();
    EXPECT_LT(Lines.TopOffset(), Top);
    EXPECT_EQ(Lines.VisibleEnd(), Lines.Size());
    EXPECT_EQ(Bars.Vertical(Lines).Value, Bars.Vertical(Lines).Max);
}

struct BarCase {
    TMemoPos Size;
    // Test names from the value, not from the bytes of the struct.
    friend void PrintTo(const BarCase& Case, std::ostream* Out) { *Out << Case.Size; }
};

class MemoScrollBarsBarMapping : public testing::TestWithParam<BarCase> {};

TEST_P(MemoScrollBarsBarMapping, IsMonotonicAndMapsEndsToEnds) {
    const TMemoPos Size = GetParam().Size;
    EXPECT_EQ(TMemoScrollBars::ToBar(0, Size), 0);
    // Up to INT_MAX the bar's end is the size itself; a larger text ends at INT_MAX.
    EXPECT_EQ(TMemoScrollBars::ToBar(Size, Size), int(std::min<TMemoPos>(Size, INT_MAX)));
    EXPECT_EQ(TMemoScrollBars::FromBar(0, Size), 0);
    EXPECT_EQ(TMemoScrollBars::FromBar(TMemoScrollBars::ToBar(Size, Size), Size), Size);
    // About ten thousand offsets for a large text: 100000 gives a stride of 10. The floor of 1
    // keeps the loop moving when the size is below 9973.
    const TMemoPos Stride = std::max<TMemoPos>(1, Size / 9973);
    int Before = 0;
    // Counted wider than a position, which the last step takes past the largest.
    for (long long Next = 0; Next <= Size; Next += Stride) {
        const auto Offset = TMemoPos(Next);
        const int Bar = TMemoScrollBars::ToBar(Offset, Size);
        ASSERT_GE(Bar, Before) << Offset;
        // Back from the bar lands at or just before the offset.
        const TMemoPos Back = TMemoScrollBars::FromBar(Bar, Size);
        ASSERT_LE(Back, Offset);
        // One bar unit covers about Size / INT_MAX bytes, and the 1 allows for rounding. So 100000
        // may lose 1 byte, and 1 << 40 may lose 513.
        ASSERT_LE(Offset - Back, Size / INT_MAX + 1) << Offset;
        Before = Bar;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoScrollBarsBarMapping,
                         testing::Values(BarCase{0}, BarCase{1}, BarCase{100000},
                                         BarCase{2147483647}));
#if PTRDIFF_MAX > INT_MAX
// Texts larger than a 32-bit program's positions go.
INSTANTIATE_TEST_SUITE_P(LargeSizes, MemoScrollBarsBarMapping,
                         testing::Values(BarCase{TMemoPos(2147483648)}, BarCase{TMemoPos(1) << 33},
                                         BarCase{TMemoPos(1) << 40}));
#endif

// The largest text the program makes, as untouched memory: only the pages read are mapped in.
class TSparseText {
public:
    // Writes words at both ends only, and the middle reads as zero bytes. Size must be at least
    // that of Start, or the second copy would begin before the block.
    explicit TSparseText(std::size_t Size)
        : FSize(Size) {
#ifdef _WIN32
        FData = static_cast<char*>(
            VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
        void* Block = mmap(nullptr, Size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // mmap reports failure as MAP_FAILED, not null; turning it into null gives Ok and the
        // destructor one test for both platforms.
        FData = Block == MAP_FAILED ? nullptr : static_cast<char*>(Block);
#endif
        if (!FData)
            return;
        const std::string Start = Words(1 << 20, false);
        std::copy(Start.begin(), Start.end(), FData);
        std::copy(Start.begin(), Start.end(), FData + Size - Start.size());
    }
    ~TSparseText() {
        if (!FData)
            return;
#ifdef _WIN32
        // MEM_RELEASE requires a size of 0 and frees the whole reservation.
        VirtualFree(FData, 0, MEM_RELEASE);
#else
        munmap(FData, FSize);
#endif
    }
    // Borrows the memory, so the view must not outlive this object. Check Ok first: after a failed
    // allocation this would pair a null pointer with a nonzero size.
    std::string_view View() const {
        return {FData, FSize};
    }
    bool Ok() const {
        return FData != nullptr;
    }

private:
    char* FData = nullptr;
    std::size_t FSize;
};

TEST(MemoScrollBars, TheScrollBarSpansTheLargestText) {
    const TSparseText Text(LargestAmountHeld);
    ASSERT_TRUE(Text.Ok());
    TMemoLines Lines = MakeLines(Text.View(), 40, 10);
    TMemoCaret Caret;
    const TMemoScrollBars Bars;
    const TMemoScrollBar Top = Bars.Vertical(Lines);
    EXPECT_EQ(Top.Value, 0);
    EXPECT_LT(Top.Max, LargestAmountHeld);
    // A row takes at most 40 characters and a break, 41 bytes, so ten rows take 410; the bound
    // allows twice that.
    EXPECT_GT(Top.Max, LargestAmountHeld - 20 * 41);
    EXPECT_GE(Top.Page, 10 * 20);
    EXPECT_EQ(Top.Step, std::max(1, Top.Page / 10));

    TMemoPos LastTop = 0;
    int LastValue = 0;
    // Ascending, so that each top can be compared with the one before.
    for (const double Fraction : {0.0, 1e-9, 0.25, 0.5, 0.75, 0.999999, 1.0}) {
        // A double holds every int exactly, so 1.0 gives Top.Max itself, which the checks after
        // the loop rely on.
        const int Value = int(double(Top.Max) * Fraction);
        Bars.ScrollTo(Lines, Value);
        const TMemoScrollBar Bar = Bars.Vertical(Lines);
        EXPECT_GE(Lines.TopOffset(), LastTop) << Fraction;
        EXPECT_GE(Bar.Value, LastValue) << Fraction;
        EXPECT_LE(Bar.Value, Value) << Fraction;
        // The view starts at a row's start, at or before the requested value and less than one
        // 41-byte row away: 1000 may come back as 960 to 1000.
        EXPECT_GT(Bar.Value, Value - 41) << Fraction;
        LastTop = Lines.TopOffset();
        LastValue = Bar.Value;
    }
    EXPECT_EQ(Lines.VisibleEnd(), Lines.Size());
    EXPECT_EQ(Bars.Vertical(Lines).Value, Top.Max);
    Lines.ScrollToTop();
    EXPECT_EQ(Bars.Vertical(Lines).Value, 0);
    // With the second flag set, End goes to the end of the text, not of the line, and the view
    // follows the caret.
    Caret.KeyDown(Lines, TMemoKey::End, {false, true, false});
    EXPECT_EQ(Caret.CaretPos(), Lines.Size());
    EXPECT_EQ(Bars.Vertical(Lines).Value, Top.Max);
}

} // namespace
