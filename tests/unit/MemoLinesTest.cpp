// Where a memo's lines break, which of them are on screen and where each character is drawn,
// through texts far larger than the lines kept.
#include "MemoLines.h"
#include "MemoCaret.h"
#include "MemoTestLines.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace MemoTest;

struct WrapCase {
    const char* Text;
    int Columns;
    bool Wrap;
    std::vector<TMemoPos> Starts;
};

class MemoLinesWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(MemoLinesWrap, StartsLinesWhereTheTextBreaksOrFillsTheWidth) {
    const WrapCase& Case = GetParam();
    const TMemoLines Lines = MakeLines(Case.Text, Case.Columns, 10, Case.Wrap);
    EXPECT_EQ(Lines.VisibleLineStarts(), Case.Starts);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MemoLinesWrap,
    testing::Values(WrapCase{"", 10, true, Starts({0})},
                    WrapCase{"aaa bbb ccc", 7, true, Starts({0, 8})},
                    WrapCase{"aaa bbb ccc", 6, true, Starts({0, 4, 8})},
                    // The last column still takes a character; the space after it hangs.
                    WrapCase{"aaaaaa bbb", 6, true, Starts({0, 7})},
                    WrapCase{"aaa      bbb", 4, true, Starts({0, 9})},
                    // A word longer than the line breaks anywhere.
                    WrapCase{"abcdefghij kl", 4, true, Starts({0, 4, 8, 11})},
                    WrapCase{"one\r\ntwo\nthree\rfour", 20, true, Starts({0, 5, 9, 15})},
                    WrapCase{"a\n\nb", 20, true, Starts({0, 2, 3})},
                    WrapCase{"end\r\n", 20, true, Starts({0, 5})},
                    WrapCase{"aaa bbb ccc\nddd", 4, false, Starts({0, 12})},
                    WrapCase{"abcdefghij kl", 4, false, Starts({0})}));

enum class Step { Line, Page };

struct LongScrollCase {
    const char* Name;
    bool Breaks;
    Step How;
};

class MemoLinesLongScroll : public testing::TestWithParam<LongScrollCase> {};

TEST_P(MemoLinesLongScroll, KeepsFewLinesAndComesBackUpThroughTheSameOnes) {
    constexpr int Rows = 10;
    const std::string Text = Words(1500000, GetParam().Breaks);
    TMemoLines Lines = MakeLines(Text, 20, Rows);
    const TMemoPos Count = GetParam().How == Step::Line ? 1 : Rows;
    std::vector<std::vector<TMemoPos>> Seen{Lines.VisibleLineStarts()};
    for (;;) {
        Lines.ScrollLines(Count);
        ASSERT_LE(Lines.CachedLineCount(), 2 * TMemoLines::MaxChainLines);
        if (Lines.VisibleEnd() == Lines.Size())
            break; // the last step may have been a short one
        Seen.push_back(Lines.VisibleLineStarts());
    }
    ASSERT_GT(Seen.size() * std::size_t(Count), 3 * TMemoLines::MaxChainLines);
    while (Lines.TopOffset() > Seen.back()[0])
        Lines.ScrollLines(-1);
    for (std::size_t I = Seen.size(); I-- > 0;) {
        ASSERT_EQ(Lines.VisibleLineStarts(), Seen[I]) << "step " << I;
        Lines.ScrollLines(-Count);
        ASSERT_LE(Lines.CachedLineCount(), 2 * TMemoLines::MaxChainLines);
    }
    EXPECT_EQ(Lines.TopOffset(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoLinesLongScroll,
                         testing::Values(LongScrollCase{"Lines", true, Step::Line},
                                         LongScrollCase{"Pages", true, Step::Page},
                                         LongScrollCase{"LinesWithoutBreaks", false, Step::Line}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Jumping, and scrolling up from there into text not seen before

struct JoinCase {
    const char* Name;
    std::string Text;
    // Whether the lines found upwards must be those that wrapping from the top gives: so where
    // a line break lies within reach above every line.
    bool AsFromTheTop;
};

class MemoLinesJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(MemoLinesJoin, LinesFoundUpwardsMeetTheKnownOnesExactly) {
    constexpr int Columns = 12;
    const std::string& Text = GetParam().Text;
    TMemoLines Lines = MakeLines(Text, Columns, 5);
    const TMemoPos Middle = Lines.Size() / 2;
    Lines.ScrollToOffset(Middle);
    const std::vector<TMemoPos> Jumped = Lines.VisibleLineStarts();
    EXPECT_LE(Jumped[0], Middle);
    EXPECT_GT(Jumped[1], Middle);

    // Up far enough to lay out several stretches above, each meeting the one below.
    std::vector<TMemoPos> Previous = Jumped;
    std::vector<TMemoPos> Above; // every line start met, from the bottom up
    constexpr int Steps = 12000;
    for (int I = 0; I < Steps; ++I) {
        Lines.ScrollLines(-1);
        const std::vector<TMemoPos> Now = Lines.VisibleLineStarts();
        ASSERT_EQ(std::vector<TMemoPos>(Now.begin() + 1, Now.end()),
                  std::vector<TMemoPos>(Previous.begin(), Previous.end() - 1))
            << "step " << I;
        // A line holds no more than fits, and the line above a join is cut short, not long.
        const std::string_view Line(Text.data() + Now[0], std::size_t(Now[1] - Now[0]));
        const std::size_t Drawn = Line.find_last_not_of(" \n") + 1;
        ASSERT_GT(Line.size(), 0u);
        ASSERT_LE(Drawn, std::size_t(Columns)) << Line;
        // Nothing drawn twice: the line ends where the next one begins, or before.
        ASSERT_LE(Lines.Row(0, INT_MIN / 2, INT_MAX / 2, 0, 0).Runs[2].To, Now[1]) << "step " << I;
        Above.push_back(Now[0]);
        Previous = Now;
    }
    ASSERT_GT(Above.back(), 0);
    ASSERT_GT(Middle - Above.back(), 3 * 16 * 1024);

    if (GetParam().AsFromTheTop) {
        TMemoLines Walker = MakeLines(Text, Columns, 5);
        std::set<TMemoPos> TopDown;
        while (Walker.TopOffset() <= Jumped[0]) {
            TopDown.insert(Walker.TopOffset());
            Walker.ScrollLines(1);
        }
        EXPECT_TRUE(TopDown.count(Jumped[0]));
        for (const TMemoPos Start : Above)
            ASSERT_TRUE(TopDown.count(Start)) << Start;
    }

    // And down again to exactly where the jump went.
    for (int I = 0; I < Steps; ++I)
        Lines.ScrollLines(1);
    EXPECT_EQ(Lines.VisibleLineStarts(), Jumped);
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoLinesJoin,
                         testing::Values(JoinCase{"Paragraphs", Words(600000, true), true},
                                         JoinCase{"NoBreaks", Words(600000, false), false},
                                         JoinCase{"EqualWords", EqualWords(600000), false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct WidthCase {
    const char* Name;
    double Where; // the view's top, as a fraction of the text
    int CaretRow; // the caret is put on this row on screen
    int To;       // columns afterwards (from 30)
};

class MemoLinesWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(MemoLinesWidth, KeepsTheTopLineAndTheCaretOnScreen) {
    const std::string Text = Words(200000, false);
    TMemoLines Lines = MakeLines(Text, 30, 8);
    TMemoCaret Caret;
    Lines.ScrollToOffset(TMemoPos(double(Lines.Size()) * GetParam().Where));
    Caret.PressAt(Lines, At(3, GetParam().CaretRow), false);
    const TMemoPos Top = Lines.TopOffset();
    const TMemoPos CaretAt = Caret.CaretPos();

    Lines.SetViewSize(GetParam().To + Margin, 8 + TMemoLines::TopMargin);
    ASSERT_TRUE(Lines.LayoutPending());
    Lines.EnsureLayout();
    EXPECT_EQ(Lines.TopOffset(), Top);
    EXPECT_EQ(Caret.CaretPos(), CaretAt);
    EXPECT_FALSE(Lines.OffsetRect(CaretAt).IsEmpty());
    const std::vector<TMemoPos> After = Lines.VisibleLineStarts();
    for (std::size_t I = 0; I + 1 < After.size(); ++I)
        EXPECT_LE(After[I + 1] - After[I], GetParam().To + 1); // the words, and one space
    // The lines above are found afresh, and the way back down meets the top line again.
    Lines.ScrollLines(-3);
    EXPECT_LT(Lines.TopOffset(), Top);
    Lines.ScrollLines(3);
    EXPECT_EQ(Lines.VisibleLineStarts(), After);
}

INSTANTIATE_TEST_SUITE_P(Changes, MemoLinesWidth,
                         testing::Values(WidthCase{"NarrowerCaretOnTop", 0.5, 0, 17},
                                         WidthCase{"WiderCaretLow", 0.5, 6, 60},
                                         WidthCase{"WiderCaretOnTop", 0.3, 0, 45},
                                         WidthCase{"NarrowerNearTheTop", 0.001, 0, 20}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct HitCase {
    const char* Name;
    TMemoPoint Point;
    TMemoPos Offset;
};

class MemoLinesHit : public testing::TestWithParam<HitCase> {};

TEST_P(MemoLinesHit, FindsTheOffsetAtAPointAndBack) {
    // Shown as "aaaa ", "bbbb ", "cccc", "dd"; three rows.
    const TMemoLines Lines = MakeLines("aaaa bbbb cccc\ndd", 5, 3);
    EXPECT_EQ(Lines.OffsetAt(GetParam().Point), GetParam().Offset);
    const TMemoRect Rect = Lines.OffsetRect(GetParam().Offset);
    if (GetParam().Point.Y >= TMemoLines::TopMargin + 3)
        return; // below the rows
    ASSERT_FALSE(Rect.IsEmpty());
    EXPECT_EQ(Lines.OffsetAt({Rect.Left, Rect.Top}), GetParam().Offset);
}

INSTANTIATE_TEST_SUITE_P(
    Points, MemoLinesHit,
    testing::Values(HitCase{"FirstCharacter", At(0, 0), 0}, HitCase{"LeftOfTheMargin", {-5, 1}, 0},
                    HitCase{"AboveTheFirstRow", {Margin + 2, -3}, 2},
                    HitCase{"SecondRow", At(2, 1), 7},
                    // Right of a wrapped line: before the space it was broken after.
                    HitCase{"RightOfAWrappedLine", At(40, 1), 9},
                    HitCase{"RightOfAHardLine", At(40, 2), 14},
                    // Below the last row: the next line, which is laid out already.
                    HitCase{"BelowTheRows", At(1, 7), 16}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Lines 2 pixels high in a view 5 high: two rows show in full and a third in part. A point

TEST(MemoLines, NoRectangleForAnOffsetOffScreen) {
    const std::string Text = Words(5000, true);
    TMemoLines Lines = MakeLines(Text, 20, 3);
    EXPECT_TRUE(Lines.OffsetRect(Lines.VisibleEnd() + 40).IsEmpty());
    Lines.ScrollLines(5);
    EXPECT_TRUE(Lines.OffsetRect(0).IsEmpty());
    const TMemoRect Rect = Lines.OffsetRect(Lines.TopOffset() + 1);
    EXPECT_EQ(Rect.Left, Margin + 1);
    EXPECT_EQ(Rect.Top, TMemoLines::TopMargin);
    EXPECT_EQ(Rect.Width, 1);
    EXPECT_EQ(Rect.Height, 1);
}

struct RowCase {
    const char* Name;
    const char* Text;
    TMemoPos SelFrom, SelLength;
    int Left, Right; // the columns drawn, in view coordinates
    std::array<TMemoRun, 3> Runs;
    std::optional<double> BreakX;
};

class MemoLinesRow : public testing::TestWithParam<RowCase> {};

TEST_P(MemoLinesRow, SplitsTheDrawnCharactersAtTheSelection) {
    TMemoLines Lines = MakeLines(GetParam().Text, 20, 3);
    TMemoCaret Caret;
    Caret.Select(Lines, GetParam().SelFrom, GetParam().SelLength);
    const TMemoRow Row = Lines.Row(0, GetParam().Left, GetParam().Right, Caret.SelStart(),
                                   Caret.SelStart() + Caret.SelLength());
    EXPECT_EQ(Row.Top, TMemoLines::TopMargin);
    for (std::size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Row.Runs[I].From, GetParam().Runs[I].From) << I;
        EXPECT_EQ(Row.Runs[I].To, GetParam().Runs[I].To) << I;
        EXPECT_EQ(Row.Runs[I].X, GetParam().Runs[I].X) << I;
        EXPECT_EQ(Row.Runs[I].Selected, GetParam().Runs[I].Selected) << I;
    }
    EXPECT_EQ(Row.SelectedBreakX, GetParam().BreakX);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MemoLinesRow,
    testing::Values(RowCase{"NoSelection",
                            "abcdef",
                            0,
                            0,
                            0,
                            100,
                            {{{0, 0, 2, false}, {0, 0, 2, true}, {0, 6, 2, false}}},
                            {}},
                    RowCase{"Middle",
                            "abcdef",
                            2,
                            2,
                            0,
                            100,
                            {{{0, 2, 2, false}, {2, 4, 4, true}, {4, 6, 6, false}}},
                            {}},
                    // Character 1 stands from x 3 to 4, so it reaches the columns drawn.
                    RowCase{"OnlyTheColumnsAskedFor",
                            "abcdef",
                            0,
                            6,
                            4,
                            5,
                            {{{1, 1, 3, false}, {1, 4, 3, true}, {4, 4, 6, false}}},
                            {}},
                    RowCase{"SelectedBreak",
                            "ab\ncd",
                            1,
                            3,
                            0,
                            100,
                            {{{0, 1, 2, false}, {1, 2, 3, true}, {2, 2, 4, false}}},
                            4.0},
                    RowCase{"BreakNotSelected",
                            "ab\ncd",
                            0,
                            2,
                            0,
                            100,
                            {{{0, 0, 2, false}, {0, 2, 2, true}, {2, 2, 4, false}}},
                            {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MemoLines, LaysOutNothingUntilAskedAndKeepsTheTopThroughChanges) {
    const std::string Text = Words(50000, true);
    TMemoLines Lines = MakeLines(Text, 20, 5);
    Lines.ScrollToOffset(20000);
    const TMemoPos Top = Lines.TopOffset();
    Lines.SetWordWrap(false);
    EXPECT_TRUE(Lines.LayoutPending());
    EXPECT_EQ(Lines.CachedLineCount(), 0u);
    Lines.EnsureLayout();
    EXPECT_EQ(Lines.TopOffset(), Top);
    const std::string Shorter = Text.substr(0, 30000);
    Lines.SetText(Shorter);
    EXPECT_TRUE(Lines.LayoutPending());
    Lines.ScrollLines(1); // a command lays out first
    EXPECT_FALSE(Lines.LayoutPending());
    EXPECT_GT(Lines.TopOffset(), 0);
}

} // namespace
