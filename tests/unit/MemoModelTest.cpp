// The memo model without a display: every character 1 pixel wide and lines 1 pixel high, so
// that a view of C x R pixels (plus the margins) holds lines of C characters, R of them.

#include "MemoModel.h"
#include "LargestAmount.h"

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

// The expected numbers below count on this being 2: the row cases write the x of character 0 as a
// literal 2.
constexpr int Margin = TMemoModel::LeftMargin;

// Gives the tests a model that is already laid out. Text is taken as a view, so callers pass a
// literal or a string that lives through the model's use; keep to that in new tests.
TMemoModel MakeModel(std::string_view Text, int Columns, int Rows, bool Wrap = true) {
    std::array<double, 256> Advances;
    Advances.fill(1);
    TMemoModel Model;
    Model.SetMetrics(Advances, 1);
    Model.SetWordWrap(Wrap);
    // The view size is in pixels and the left margin is counted once, so 20 columns make a view 22
    // wide in which exactly 20 characters of 1 pixel fit.
    Model.SetViewSize(Columns + Margin, Rows + TMemoModel::TopMargin);
    Model.SetText(Text);
    // The setters leave the layout pending. Doing it here lets a test ask a const model about its
    // lines straight away.
    Model.EnsureLayout();
    return Model;
}

// The point on character Column of the row Row on screen.
TMemoPoint At(int Column, int Row) {
    // Column and Row may lie outside the view; the tests use At(40, 1) for a point right of the
    // text and At(1, 7) for one below the rows.
    return {Margin + Column, TMemoModel::TopMargin + Row};
}

// Words of 1 to 9 letters; with Breaks, a line break after every 17th word.
std::string Words(std::size_t Bytes, bool Breaks) {
    std::string Text;
    // The loop stops at the first word that reaches Bytes, so it overshoots by at most nine bytes:
    // from Bytes - 1, nine letters and a separator. The 16 spare bytes cover that without a
    // reallocation.
    Text.reserve(Bytes + 16);
    for (std::size_t Word = 0; Text.size() < Bytes; ++Word) {
        // The lengths begin 1, 8, 6, 4, 2, 1, giving "a bbbbbbbb cccccc dddd ee f". The Word / 5
        // term shifts the pattern, so lines are filled unevenly and wrong line starts show up
        // instead of agreeing by chance. The text is the same on each run.
        Text.append(1 + (Word * 7 + Word / 5) % 9, char('a' + Word % 26));
        // The break takes the place of the space, so a word is followed by exactly one separator
        // byte either way. The width test relies on that when it allows one byte more than the
        // columns.
        Text += Breaks && Word % 17 == 16 ? '\n' : ' ';
    }
    // Cuts the overshoot, so the last word may be shortened and the text need not end with a
    // separator.
    Text.resize(Bytes);
    return Text;
}

// Words all of one length: three to a line of 12 columns, so wrapping from a word start found
// some way back may group them differently from the lines already known.
std::string EqualWords(std::size_t Bytes) {
    // From the top, lines of 12 columns start at 0, 12, 24 and so on. Wrapped from the second word
    // they would start at 4, 16, 28 and never fall in step with those, as no line break brings the
    // two together.
    std::string Text;
    while (Text.size() < Bytes)
        Text += "abc ";
    Text.resize(Bytes);
    return Text;
}

// Gives a braced list its type where a macro argument could not deduce one, and its parentheses
// keep the commas of the list from splitting the macro's arguments.
std::vector<TMemoPos> Starts(std::initializer_list<TMemoPos> List) {
    return List;
}

// Wrapping.

struct WrapCase {
    const char* Text;
    int Columns;
    bool Wrap;
    // Byte offsets of the first character of each line, the first being 0 even for an empty text.
    std::vector<TMemoPos> Starts;
};

class MemoModelWrap : public testing::TestWithParam<WrapCase> {};

// Ten rows are more than any of these texts needs, so the visible starts are the starts of the
// whole text.
TEST_P(MemoModelWrap, StartsLinesWhereTheTextBreaksOrFillsTheWidth) {
    const WrapCase& Case = GetParam();
    const TMemoModel Model = MakeModel(Case.Text, Case.Columns, 10, Case.Wrap);
    EXPECT_EQ(Model.VisibleLineStarts(), Case.Starts);
}

// "aaa bbb ccc" in 7 columns fills the first line with "aaa bbb"; the space at 7 hangs and the
// next line starts at 8. In 6 columns "bbb" no longer fits behind "aaa ", so it starts a line at
// 4. "\r\n" is one break, a lone "\r" is one too, and a break at the end of the text opens an
// empty last line. Without wrapping the width has no say.
INSTANTIATE_TEST_SUITE_P(
    Texts, MemoModelWrap,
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

TEST(MemoModel, WithoutWrapTheWidestLineSetsTheHorizontalRange) {
    const std::string Text = std::string(100, 'x') + "\n" + std::string(30, 'y');
    TMemoModel Model = MakeModel(Text, 20, 5, false);
    // With a margin of 2 this is 100 + 4 + 1 = 105 pixels of content less 22 of view, so the bar
    // runs from 0 to 83. The shorter line of 30 does not count.
    EXPECT_EQ(Model.HorizontalBar().Max, 100 + 2 * Margin + 1 - (20 + Margin));
    EXPECT_EQ(Model.HorizontalBar().Page, 20 + Margin);
    // The caret at the end of the long line brings it into view, and Home back again.
    Model.KeyDown(TMemoKey::End, {});
    EXPECT_GT(Model.HorizontalBar().Value, 0);
    const TMemoRect Caret = Model.OffsetRect(Model.CaretPos());
    ASSERT_FALSE(Caret.IsEmpty());
    EXPECT_GE(Caret.Left, 0);
    // A bar that merely moved would pass the check above; the caret itself must lie between the
    // left edge and the view's width of 22.
    EXPECT_LE(Caret.Left, 20 + Margin);
    Model.KeyDown(TMemoKey::Home, {});
    EXPECT_EQ(Model.HorizontalBar().Value, 0);
    Model.SetWordWrap(true);
    Model.EnsureLayout();
    EXPECT_EQ(Model.HorizontalBar().Max, 0);
    // The 100 letters hold no space, so they break at each 20th column. They fill the five rows,
    // which is why the second paragraph at 101 is not in the list.
    EXPECT_EQ(Model.VisibleLineStarts(), Starts({0, 20, 40, 60, 80}));
}

// Scrolling through a text far larger than the lines kept.

enum class Step { Line, Page };

struct LongScrollCase {
    const char* Name;
    bool Breaks;
    // By line, each view overlaps the one before; by page, whole views are stepped over, so the
    // lines kept are used up faster per step.
    Step How;
};

class MemoModelLongScroll : public testing::TestWithParam<LongScrollCase> {};

// Scrolls to the end while noting each view, then returns and compares the views in reverse. Lines
// dropped on the way down have to be found again on the way up at the very same offsets.
TEST_P(MemoModelLongScroll, KeepsFewLinesAndComesBackUpThroughTheSameOnes) {
    constexpr int Rows = 10;
    const std::string Text = Words(1500000, GetParam().Breaks);
    TMemoModel Model = MakeModel(Text, 20, Rows);
    const TMemoPos Count = GetParam().How == Step::Line ? 1 : Rows;
    std::vector<std::vector<TMemoPos>> Seen{Model.VisibleLineStarts()};
    for (;;) {
        Model.ScrollLines(Count);
        // Checked at each step in both directions, as the store of lines can grow at either end.
        ASSERT_LE(Model.CachedLineCount(), 2 * TMemoModel::MaxChainLines);
        if (Model.VisibleEnd() == Model.Size())
            break; // the last step may have been a short one
        // The view at the end is left out: a step cut short there does not lie a whole Count below
        // the view before it, so the way back by Count would miss the noted ones.
        Seen.push_back(Model.VisibleLineStarts());
    }
    // Guards the test itself. More than three times MaxChainLines were passed while at most twice
    // as many may be kept, so the first lines must have been dropped before the way back.
    ASSERT_GT(Seen.size() * std::size_t(Count), 3 * TMemoModel::MaxChainLines);
    // Single lines, because the distance from the end to the last noted view may be less than a
    // page.
    while (Model.TopOffset() > Seen.back()[0])
        Model.ScrollLines(-1);
    for (std::size_t I = Seen.size(); I-- > 0;) {
        ASSERT_EQ(Model.VisibleLineStarts(), Seen[I]) << "step " << I;
        Model.ScrollLines(-Count);
        ASSERT_LE(Model.CachedLineCount(), 2 * TMemoModel::MaxChainLines);
    }
    // After the first view was compared the loop scrolled up once more, so this also shows that
    // scrolling up at the top stays there.
    EXPECT_EQ(Model.TopOffset(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoModelLongScroll,
                         testing::Values(LongScrollCase{"Lines", true, Step::Line},
                                         LongScrollCase{"Pages", true, Step::Page},
                                         LongScrollCase{"LinesWithoutBreaks", false, Step::Line}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Jumping, and scrolling up from there into text not seen before.

struct JoinCase {
    const char* Name;
    std::string Text;
    // Whether the lines found upwards must be those that wrapping from the top gives: so where
    // a line break lies within reach above every line.
    bool AsFromTheTop;
};

class MemoModelJoin : public testing::TestWithParam<JoinCase> {};

// Jumps into the middle of a text, where the line starts above are not known yet, and walks up
// line by line. Each new view must join on to the previous one without a gap, an overlap or a
// changed start.
TEST_P(MemoModelJoin, LinesFoundUpwardsMeetTheKnownOnesExactly) {
    constexpr int Columns = 12;
    const std::string& Text = GetParam().Text;
    TMemoModel Model = MakeModel(Text, Columns, 5);
    const TMemoPos Middle = Model.Size() / 2;
    Model.ScrollToOffset(Middle);
    const std::vector<TMemoPos> Jumped = Model.VisibleLineStarts();
    // These two say that the top line is the one holding the offset asked for: it starts at or
    // before Middle and the next line starts after it.
    EXPECT_LE(Jumped[0], Middle);
    EXPECT_GT(Jumped[1], Middle);

    // Up far enough to lay out several stretches above, each meeting the one below.
    std::vector<TMemoPos> Previous = Jumped;
    std::vector<TMemoPos> Above; // every line start met, from the bottom up
    constexpr int Steps = 12000;
    for (int I = 0; I < Steps; ++I) {
        Model.ScrollLines(-1);
        const std::vector<TMemoPos> Now = Model.VisibleLineStarts();
        // One line up, the new view without its first line must equal the old one without its
        // last. From {20, 30, 40} to {10, 20, 30}, both sides are {20, 30}.
        ASSERT_EQ(std::vector<TMemoPos>(Now.begin() + 1, Now.end()),
                  std::vector<TMemoPos>(Previous.begin(), Previous.end() - 1))
            << "step " << I;
        // A line holds no more than fits, and the line above a join is cut short, not long.
        const std::string_view Line(Text.data() + Now[0], std::size_t(Now[1] - Now[0]));
        // Spaces at the end hang past the edge and breaks are not drawn, so neither counts. For a
        // line of nothing else the search gives npos, and adding 1 wraps it to 0, which is the
        // right length.
        const std::size_t Drawn = Line.find_last_not_of(" \n") + 1;
        // An empty line here would mean the same start twice, and the walk up would stand still.
        // Even a blank line in the text holds its break.
        ASSERT_GT(Line.size(), 0u);
        ASSERT_LE(Drawn, std::size_t(Columns)) << Line;
        // Nothing drawn twice: the line ends where the next one begins, or before.
        ASSERT_LE(Model.Row(0, INT_MIN / 2, INT_MAX / 2).Runs[2].To, Now[1]) << "step " << I;
        Above.push_back(Now[0]);
        Previous = Now;
    }
    // The walk must end before the top. There the view would stop moving and the comparison of
    // shifted views would no longer hold, so a larger Steps needs a larger text.
    ASSERT_GT(Above.back(), 0);
    // Makes sure the walk covered more than 49152 bytes, so that it went through several joins and
    // not just one.
    ASSERT_GT(Middle - Above.back(), 3 * 16 * 1024);

    // The walker starts at 0 and steps down, collecting the starts that plain wrapping gives.
    // Texts without breaks skip this: a wrap begun further down may group their words differently
    // and still be valid.
    if (GetParam().AsFromTheTop) {
        TMemoModel Walker = MakeModel(Text, Columns, 5);
        std::set<TMemoPos> TopDown;
        while (Walker.TopOffset() <= Jumped[0]) {
            TopDown.insert(Walker.TopOffset());
            Walker.ScrollLines(1);
        }
        // The line jumped to must itself be one of them, or the comparison of the lines above
        // would start from a wrong place.
        EXPECT_TRUE(TopDown.count(Jumped[0]));
        for (const TMemoPos Start : Above)
            ASSERT_TRUE(TopDown.count(Start)) << Start;
    }

    // And down again to exactly where the jump went.
    for (int I = 0; I < Steps; ++I)
        Model.ScrollLines(1);
    // As many steps down as up must give the same view, so lines laid out above may not have
    // shifted the ones below.
    EXPECT_EQ(Model.VisibleLineStarts(), Jumped);
}

INSTANTIATE_TEST_SUITE_P(Texts, MemoModelJoin,
                         testing::Values(JoinCase{"Paragraphs", Words(600000, true), true},
                                         JoinCase{"NoBreaks", Words(600000, false), false},
                                         JoinCase{"EqualWords", EqualWords(600000), false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A change of width.

struct WidthCase {
    const char* Name;
    double Where; // the view's top, as a fraction of the text
    int CaretRow; // the caret is put on this row on screen
    int To;       // columns afterwards (from 30)
};

class MemoModelWidth : public testing::TestWithParam<WidthCase> {};

// The offset at the top of the view is what a new width keeps, not the number of the line; the
// text is wrapped afresh from there.
TEST_P(MemoModelWidth, KeepsTheTopLineAndTheCaretOnScreen) {
    const std::string Text = Words(200000, false);
    TMemoModel Model = MakeModel(Text, 30, 8);
    Model.ScrollToOffset(TMemoPos(double(Model.Size()) * GetParam().Where));
    Model.PressAt(At(3, GetParam().CaretRow), false);
    // Read after the press, so that a scroll caused by the press would not be taken for one caused
    // by the width.
    const TMemoPos Top = Model.TopOffset();
    const TMemoPos Caret = Model.CaretPos();

    Model.SetViewSize(GetParam().To + Margin, 8 + TMemoModel::TopMargin);
    // The new size by itself only marks the layout as out of date; the values below are read after
    // it is done.
    ASSERT_TRUE(Model.LayoutPending());
    Model.EnsureLayout();
    EXPECT_EQ(Model.TopOffset(), Top);
    EXPECT_EQ(Model.CaretPos(), Caret);
    EXPECT_FALSE(Model.OffsetRect(Caret).IsEmpty());
    // The bound below holds because the longest word has 9 letters, so none is split at 17 columns
    // or more, and one space at most hangs. The last line shown is left out, as its end is not in
    // the list.
    const std::vector<TMemoPos> After = Model.VisibleLineStarts();
    for (std::size_t I = 0; I + 1 < After.size(); ++I)
        EXPECT_LE(After[I + 1] - After[I], GetParam().To + 1); // the words, and one space
    // The lines above are found afresh, and the way back down meets the top line again.
    Model.ScrollLines(-3);
    EXPECT_LT(Model.TopOffset(), Top);
    Model.ScrollLines(3);
    // Three lines up lie in text not yet wrapped at this width. Coming back to the same starts
    // shows that those new lines join exactly at the kept top.
    EXPECT_EQ(Model.VisibleLineStarts(), After);
}

// The narrower cases put the caret on row 0. With the top kept, text on lower rows moves down when
// lines get shorter and could leave the view, while wider lines move it up.
INSTANTIATE_TEST_SUITE_P(Changes, MemoModelWidth,
                         testing::Values(WidthCase{"NarrowerCaretOnTop", 0.5, 0, 17},
                                         WidthCase{"WiderCaretLow", 0.5, 6, 60},
                                         WidthCase{"WiderCaretOnTop", 0.3, 0, 45},
                                         WidthCase{"NarrowerNearTheTop", 0.001, 0, 20}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The exception to keeping the top. Six wider lines hold more text than before, so the old top
// would leave empty rows below the last line; the view moves up until it is full again.
TEST(MemoModel, AWiderViewAtTheEndStillEndsWithTheLastLine) {
    const std::string Text = Words(5000, false);
    TMemoModel Model = MakeModel(Text, 20, 6);
    Model.ScrollToEnd();
    const TMemoPos Top = Model.TopOffset();
    Model.SetViewSize(40 + Margin, 6 + TMemoModel::TopMargin);
    Model.EnsureLayout();
    EXPECT_LT(Model.TopOffset(), Top);
    EXPECT_EQ(Model.VisibleEnd(), Model.Size());
    // Full at the end must also mean a thumb at the very end of its range, with no way left to
    // scroll down.
    EXPECT_EQ(Model.VerticalBar().Value, Model.VerticalBar().Max);
}

// The scroll bar's range.

struct BarCase {
    TMemoPos Size;
    // Test names from the value, not from the bytes of the struct.
    friend void PrintTo(const BarCase& Case, std::ostream* Out) { *Out << Case.Size; }
};

class MemoModelBarMapping : public testing::TestWithParam<BarCase> {};

// The bar counts in int while a text may be larger, so positions are scaled down beyond INT_MAX.
// The test asks for order, for the ends to match, and for a bounded loss on the way back.
TEST_P(MemoModelBarMapping, IsMonotonicAndMapsEndsToEnds) {
    const TMemoPos Size = GetParam().Size;
    EXPECT_EQ(TMemoModel::ToBar(0, Size), 0);
    // Up to INT_MAX the bar's end is the size itself; above that it stays at INT_MAX.
    EXPECT_EQ(TMemoModel::ToBar(Size, Size), int(std::min<TMemoPos>(Size, INT_MAX)));
    EXPECT_EQ(TMemoModel::FromBar(0, Size), 0);
    EXPECT_EQ(TMemoModel::FromBar(TMemoModel::ToBar(Size, Size), Size), Size);
    // Keeps the loop to about ten thousand samples for the large sizes: 100000 gives a stride of
    // 10. For sizes below 9973 the division gives 0, and without the 1 the loop would not end.
    const TMemoPos Stride = std::max<TMemoPos>(1, Size / 9973);
    int Before = 0;
    // Counted wider than a position, which the last step takes past the largest.
    for (long long Next = 0; Next <= Size; Next += Stride) {
        // Fits, since the loop condition has already held Next to at most Size.
        const auto Offset = TMemoPos(Next);
        const int Bar = TMemoModel::ToBar(Offset, Size);
        ASSERT_GE(Bar, Before) << Offset;
        // Back from the bar lands at or just before the offset.
        const TMemoPos Back = TMemoModel::FromBar(Bar, Size);
        ASSERT_LE(Back, Offset);
        // The loss is at most one step of the bar, rounded up. For 2^33 bytes, Size / INT_MAX is
        // 4, so the way back may fall 5 bytes short; for 2^40 it is 513.
        ASSERT_LE(Offset - Back, Size / INT_MAX + 1) << Offset;
        Before = Bar;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoModelBarMapping,
                         testing::Values(BarCase{0}, BarCase{1}, BarCase{100000},
                                         BarCase{2147483647}));
#if PTRDIFF_MAX > INT_MAX
// Texts larger than a 32-bit program's positions go.
INSTANTIATE_TEST_SUITE_P(LargeSizes, MemoModelBarMapping,
                         testing::Values(BarCase{TMemoPos(2147483648)}, BarCase{TMemoPos(1) << 33},
                                         BarCase{TMemoPos(1) << 40}));
#endif

// The largest text the program makes, as untouched memory: only the pages read are mapped in.
class TSparseText {
public:
    explicit TSparseText(std::size_t Size)
        : FSize(Size) {
#ifdef _WIN32
        FData = static_cast<char*>(
            VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
        // Reserved without backing, so a block of this size can be had where memory could not hold
        // it in full. Pages read but not written show zero bytes.
        void* Block = mmap(nullptr, Size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null. Turning it into nullptr lets the
        // check below, Ok and the destructor serve both platforms with one test.
        FData = Block == MAP_FAILED ? nullptr : static_cast<char*>(Block);
#endif
        if (!FData)
            return;
        // One mebibyte of words at each end gives real wrapping where the test checks page sizes
        // and the last line; what lies between stays zero bytes. Size must be at least this
        // mebibyte, or the second copy would start before the block.
        const std::string Start = Words(1 << 20, false);
        std::copy(Start.begin(), Start.end(), FData);
        std::copy(Start.begin(), Start.end(), FData + Size - Start.size());
    }
    ~TSparseText() {
        if (!FData)
            return;
#ifdef _WIN32
        // With MEM_RELEASE the size has to be 0 and the whole reservation goes; munmap in the
        // other branch needs the length, which is one reason FSize is kept.
        VirtualFree(FData, 0, MEM_RELEASE);
#else
        munmap(FData, FSize);
#endif
    }
    // Call it after Ok: if the allocation failed, the view has a null pointer and still the full
    // length.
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

// Moves the bar through a huge text and checks that bar and view agree at the start, in between
// and at the end.
TEST(MemoModel, TheScrollBarSpansTheLargestText) {
    const TSparseText Text(LargestAmountHeld);
    ASSERT_TRUE(Text.Ok());
    TMemoModel Model = MakeModel(Text.View(), 40, 10);
    const TMemoScrollBar Top = Model.VerticalBar();
    EXPECT_EQ(Top.Value, 0);
    EXPECT_LT(Top.Max, LargestAmountHeld);
    // The largest value is the top of the last page, not the end of the text. Ten lines of at most
    // 41 bytes are 410 bytes; the bound allows twice that.
    EXPECT_GT(Top.Max, LargestAmountHeld - 20 * 41);
    EXPECT_GE(Top.Page, 10 * 20);
    // A step is about one line: the page divided by the ten rows, with 1 as the least so that the
    // arrows still move a tiny text.
    EXPECT_EQ(Top.Step, std::max(1, Top.Page / 10));

    TMemoPos LastTop = 0;
    int LastValue = 0;
    // The fractions have to rise, as each round compares its top and bar value with those of the
    // round before.
    for (const double Fraction : {0.0, 1e-9, 0.25, 0.5, 0.75, 0.999999, 1.0}) {
        const int Value = int(double(Top.Max) * Fraction);
        Model.ScrollToBar(Value);
        const TMemoScrollBar Bar = Model.VerticalBar();
        EXPECT_GE(Model.TopOffset(), LastTop) << Fraction;
        EXPECT_GE(Bar.Value, LastValue) << Fraction;
        EXPECT_LE(Bar.Value, Value) << Fraction;
        // The view settles on the start of the line that holds the position. A line here has 40
        // columns and perhaps a hanging space, 41 bytes, so it starts at most 40 before the value
        // asked for.
        EXPECT_GT(Bar.Value, Value - 41) << Fraction;
        LastTop = Model.TopOffset();
        LastValue = Bar.Value;
    }
    // The loop ended at fraction 1.0, so the view stands on the last page here.
    EXPECT_EQ(Model.VisibleEnd(), Model.Size());
    EXPECT_EQ(Model.VerticalBar().Value, Top.Max);
    Model.ScrollToTop();
    EXPECT_EQ(Model.VerticalBar().Value, 0);
    // Ctrl and End: the caret goes to the end of the text from a view at the top, and the view
    // must follow to the last page.
    Model.KeyDown(TMemoKey::End, {false, true, false});
    EXPECT_EQ(Model.CaretPos(), Model.Size());
    EXPECT_EQ(Model.VerticalBar().Value, Top.Max);
}

// Keys.

struct KeyCase {
    const char* Name;
    const char* Text;
    // Select leaves the caret at the end of the selection: with 2 and 5 it stands at 7, which is
    // where the Shift cases go on from.
    TMemoPos SelFrom, SelLength; // before
    TMemoKey Key;
    TMemoModifiers Mods;
    TMemoPos Anchor, Caret; // after: the selection runs from Anchor to Caret
    // Defaulted so that just the cases that copy or are ignored have to name a result.
    TMemoKeyResult Result = TMemoKeyResult::Done;
};

class MemoModelKeys : public testing::TestWithParam<KeyCase> {};

// The model reports a start and a length without direction. Together with the caret's position
// they fix the anchor too, so a selection made backwards, anchor 9 and caret 0, is told from one
// made forwards.
TEST_P(MemoModelKeys, MoveTheCaretAndSelect) {
    const KeyCase& Case = GetParam();
    // Five columns and three rows: "aaaa bbbb cccc" shows as "aaaa ", "bbbb ", "cccc".
    TMemoModel Model = MakeModel(Case.Text, 5, 3);
    Model.Select(Case.SelFrom, Case.SelLength);
    EXPECT_EQ(Model.KeyDown(Case.Key, Case.Mods), Case.Result);
    EXPECT_EQ(Model.CaretPos(), Case.Caret);
    EXPECT_EQ(Model.SelStart(), std::min(Case.Anchor, Case.Caret));
    EXPECT_EQ(Model.SelLength(), std::abs(Case.Caret - Case.Anchor));
    // Holds for ignored keys as well: whatever the key did, the caret's place is on screen
    // afterwards.
    EXPECT_FALSE(Model.OffsetRect(Model.CaretPos()).IsEmpty());
}

// The three flags stand for Shift, Ctrl and Alt in that order, with no names at the place of use.
constexpr TMemoModifiers None{};
constexpr TMemoModifiers Shift{true, false, false};
constexpr TMemoModifiers Ctrl{false, true, false};
constexpr TMemoModifiers CtrlShift{true, true, false};
constexpr TMemoModifiers Alt{false, false, true};
// The words start at 0, 5 and 10, the spaces are at 4 and 9, and the text ends at 14; the expected
// offsets below follow from these.
constexpr const char* Three = "aaaa bbbb cccc";

// "\r\n" is stepped over as one, from 2 to 4 and back. Without Shift, Left and Right drop a
// selection at its near end and go no further. Down keeps the column, so 2 on the first line
// becomes 5 + 2 = 7, and PageDown takes 1 to 10 + 1 = 11. Keys that are not the memo's leave caret
// and selection alone.
INSTANTIATE_TEST_SUITE_P(
    Moves, MemoModelKeys,
    testing::Values(
        KeyCase{"Right", Three, 0, 0, TMemoKey::Right, None, 1, 1},
        KeyCase{"RightOverCrLf", "ab\r\ncd", 2, 0, TMemoKey::Right, None, 4, 4},
        KeyCase{"LeftOverCrLf", "ab\r\ncd", 4, 0, TMemoKey::Left, None, 2, 2},
        KeyCase{"LeftAtTheStart", Three, 0, 0, TMemoKey::Left, None, 0, 0},
        KeyCase{"LeftDropsTheSelectionAtItsStart", Three, 2, 5, TMemoKey::Left, None, 2, 2},
        KeyCase{"RightDropsTheSelectionAtItsEnd", Three, 2, 5, TMemoKey::Right, None, 7, 7},
        KeyCase{"ShiftRightGrows", Three, 2, 5, TMemoKey::Right, Shift, 2, 8},
        KeyCase{"ShiftLeftShrinks", Three, 2, 5, TMemoKey::Left, Shift, 2, 6},
        KeyCase{"WordRight", Three, 1, 0, TMemoKey::Right, Ctrl, 5, 5},
        KeyCase{"WordRightOverABreak", "ab\r\n  cd", 0, 0, TMemoKey::Right, Ctrl, 6, 6},
        KeyCase{"WordLeftFromInside", Three, 7, 0, TMemoKey::Left, Ctrl, 5, 5},
        KeyCase{"WordLeftFromAStart", Three, 10, 0, TMemoKey::Left, Ctrl, 5, 5},
        KeyCase{"WordRightSelects", Three, 0, 0, TMemoKey::Right, CtrlShift, 0, 5},
        KeyCase{"Down", Three, 2, 0, TMemoKey::Down, None, 7, 7},
        KeyCase{"DownOnTheLastLine", Three, 12, 0, TMemoKey::Down, None, 12, 12},
        KeyCase{"Up", Three, 7, 0, TMemoKey::Up, None, 2, 2},
        KeyCase{"ShiftDownSelects", Three, 2, 0, TMemoKey::Down, Shift, 2, 7},
        KeyCase{"PageDown", Three, 1, 0, TMemoKey::PageDown, None, 11, 11},
        KeyCase{"PageUp", Three, 11, 0, TMemoKey::PageUp, None, 1, 1},
        KeyCase{"Home", Three, 7, 0, TMemoKey::Home, None, 5, 5},
        // A wrapped line ends before the space it was broken after.
        KeyCase{"EndOfAWrappedLine", Three, 5, 0, TMemoKey::End, None, 9, 9},
        KeyCase{"EndOfAHardLine", "ab\ncd", 0, 0, TMemoKey::End, Shift, 0, 2},
        KeyCase{"CtrlEnd", Three, 1, 0, TMemoKey::End, Ctrl, 14, 14},
        KeyCase{"CtrlHomeSelects", Three, 9, 0, TMemoKey::Home, CtrlShift, 9, 0},
        KeyCase{"SelectAll", Three, 3, 0, TMemoKey::SelectAll, None, 0, 14},
        KeyCase{"CopyLeavesTheSelection", Three, 2, 3, TMemoKey::Copy, None, 2, 5,
                TMemoKeyResult::Copy},
        KeyCase{"CtrlInsertCopies", Three, 2, 3, TMemoKey::Insert, Ctrl, 2, 5,
                TMemoKeyResult::Copy},
        KeyCase{"InsertAloneIsNotOurs", Three, 2, 0, TMemoKey::Insert, None, 2, 2,
                TMemoKeyResult::Ignored},
        KeyCase{"AltArrowIsNotOurs", Three, 2, 0, TMemoKey::Right, Alt, 2, 2,
                TMemoKeyResult::Ignored},
        KeyCase{"TypingIsNotOurs", Three, 2, 0, TMemoKey::Other, None, 2, 2,
                TMemoKeyResult::Ignored}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Asked without a model, so the window can decide before a key is handed on. The answers have to
// fit what KeyDown ignores: arrows with Alt and ordinary typing are left to others. Insert needs
// Ctrl without Shift.
TEST(MemoModel, KeysTheMemoTakesFromTheWindow) {
    EXPECT_TRUE(TMemoModel::HandlesKey(TMemoKey::Copy, Alt));
    EXPECT_TRUE(TMemoModel::HandlesKey(TMemoKey::PageDown, CtrlShift));
    EXPECT_TRUE(TMemoModel::HandlesKey(TMemoKey::Insert, Ctrl));
    EXPECT_FALSE(TMemoModel::HandlesKey(TMemoKey::Insert, CtrlShift));
    EXPECT_FALSE(TMemoModel::HandlesKey(TMemoKey::Left, Alt));
    EXPECT_FALSE(TMemoModel::HandlesKey(TMemoKey::Other, Ctrl));
}

// The lines start at 0, 5 and 8. From column 3 the caret stops at 7, the end of "ab", and then
// reaches 8 + 3 = 11. Had the column been taken from the short line, it would be 10.
TEST(MemoModel, TheCaretKeepsItsColumnOverShortLines) {
    TMemoModel Model = MakeModel("abcd\nab\nabcd", 10, 5);
    Model.Select(3, 0);
    Model.KeyDown(TMemoKey::Down, None);
    EXPECT_EQ(Model.CaretPos(), 7);
    Model.KeyDown(TMemoKey::Down, None);
    EXPECT_EQ(Model.CaretPos(), 11);
}

TEST(MemoModel, MovingAfterScrollingAwayGoesOnFromTheScreen) {
    const std::string Text = Words(20000, true);
    TMemoModel Model = MakeModel(Text, 20, 5);
    // Scrolling moves the view and leaves the caret at 0, now far above the screen.
    Model.ScrollLines(100);
    const TMemoPos Top = Model.TopOffset();
    Model.KeyDown(TMemoKey::Down, None);
    EXPECT_EQ(Model.TopOffset(), Top);
    // Counted from the top line on screen, one line down is the second row, so the view need not
    // move. Going on from the caret at 0 would throw the user back to the start of the text.
    EXPECT_EQ(Model.CaretPos(), Model.VisibleLineStarts()[1]);
    // A selection grows from where it was instead.
    Model.Select(0, 1);
    Model.KeyDown(TMemoKey::Down, Shift);
    EXPECT_EQ(Model.SelStart(), 0);
    // With Shift the moving end is the caret near 0, so the view goes back to show it.
    EXPECT_EQ(Model.TopOffset(), 0);
}

struct ChangeCase {
    const char* Name;
    TMemoKey Key;
    TMemoModifiers Mods;
    // A set of bits: one for a caret that was placed, one for a selection that moved.
    unsigned Changes;
};

class MemoModelChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(MemoModelChanges, SayWhetherTheCaretWasPutSomewhere) {
    const std::string Text = Words(5000, true);
    TMemoModel Model = MakeModel(Text, 20, 5);
    // Throws away what building the model has reported, so that the next call holds just the key's
    // doing.
    Model.TakeChanges();
    Model.KeyDown(GetParam().Key, GetParam().Mods);
    EXPECT_EQ(Model.TakeChanges(), GetParam().Changes);
    // Taking the changes also clears them; otherwise a host would act on the same change twice.
    EXPECT_EQ(Model.TakeChanges(), 0u);
}

// Left at offset 0 goes nowhere and is still reported, as the caret was placed by the user's key.
// Selecting all moves the selection without placing the caret, and Ctrl with Down scrolls the view
// and changes neither.
INSTANTIATE_TEST_SUITE_P(
    Keys, MemoModelChanges,
    testing::Values(ChangeCase{"Move", TMemoKey::Right, None, mcCaretPlaced | mcSelectionMoved},
                    ChangeCase{"MoveWithoutGoing", TMemoKey::Left, None,
                               mcCaretPlaced | mcSelectionMoved},
                    ChangeCase{"SelectAll", TMemoKey::SelectAll, None, mcSelectionMoved},
                    ChangeCase{"ScrollOnly", TMemoKey::Down, Ctrl, 0u},
                    ChangeCase{"Copy", TMemoKey::Copy, None, 0u}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Mouse and wheel.

struct HitCase {
    const char* Name;
    TMemoPoint Point;
    TMemoPos Offset;
};

class MemoModelHit : public testing::TestWithParam<HitCase> {};

// The way back starts from the offset's own rectangle, so points outside the text are covered too:
// whatever offset they were drawn to must be hit again at its top left corner.
TEST_P(MemoModelHit, FindsTheOffsetAtAPointAndBack) {
    // Shown as "aaaa ", "bbbb ", "cccc", "dd"; three rows.
    const TMemoModel Model = MakeModel("aaaa bbbb cccc\ndd", 5, 3);
    EXPECT_EQ(Model.OffsetAt(GetParam().Point), GetParam().Offset);
    const TMemoRect Rect = Model.OffsetRect(GetParam().Offset);
    if (GetParam().Point.Y >= TMemoModel::TopMargin + 3)
        return; // below the rows
    ASSERT_FALSE(Rect.IsEmpty());
    EXPECT_EQ(Model.OffsetAt({Rect.Left, Rect.Top}), GetParam().Offset);
}

// The lines start at 0, 5, 10 and 15, so column 2 of the second row is 7 and column 1 of the line
// below the view is 16. Points above or left of the text are taken to the nearest row or column.
INSTANTIATE_TEST_SUITE_P(
    Points, MemoModelHit,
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
// below it, as a drag past the bottom gives, hits the line after that one.
TEST(MemoModel, APointBelowAPartlyShownRowHitsTheLineAfterIt) {
    std::array<double, 256> Advances;
    Advances.fill(1);
    TMemoModel Model;
    Model.SetMetrics(Advances, 2);
    Model.SetViewSize(10 + Margin, 5 + TMemoModel::TopMargin);
    Model.SetText("aaaa\nbbbb\ncccc\ndddd\neeee");
    Model.EnsureLayout();
    // Counts the rows shown in full, while the starts in the next check include the third row, of
    // which one pixel shows.
    EXPECT_EQ(Model.VisibleLineCount(), 2);
    EXPECT_EQ(Model.VisibleLineStarts(), Starts({0, 5, 10}));
    // The end goes with the full rows as well: the second one ends at 10, where the partly shown
    // row starts.
    EXPECT_EQ(Model.VisibleEnd(), 10);
    // The lines start at 0, 5, 10, 15 and 20. However far below the view the point is, it hits the
    // fourth line, at column 1: 15 + 1.
    EXPECT_EQ(Model.OffsetAt({Margin + 1, 40}), 16);
    Model.DragTo({Margin + 1, 40});
    EXPECT_EQ(Model.CaretPos(), 16);
    EXPECT_EQ(Model.TopOffset(), 10); // the caret's line is the last one shown in full
}

TEST(MemoModel, NoRectangleForAnOffsetOffScreen) {
    const std::string Text = Words(5000, true);
    TMemoModel Model = MakeModel(Text, 20, 3);
    // Forty bytes on is past the line just below the view as well, since a line holds at most 21
    // bytes here.
    EXPECT_TRUE(Model.OffsetRect(Model.VisibleEnd() + 40).IsEmpty());
    Model.ScrollLines(5);
    EXPECT_TRUE(Model.OffsetRect(0).IsEmpty());
    // The second character of the top line stands one pixel right of the margin, which shows that
    // places are counted from the line's start and not from the text's.
    const TMemoRect Rect = Model.OffsetRect(Model.TopOffset() + 1);
    EXPECT_EQ(Rect.Left, Margin + 1);
    EXPECT_EQ(Rect.Top, TMemoModel::TopMargin);
    EXPECT_EQ(Rect.Width, 1);
    EXPECT_EQ(Rect.Height, 1);
}

struct WordCase {
    const char* Name;
    const char* Text;
    TMemoPoint Point;
    TMemoPos SelStart, SelLength;
};

class MemoModelDoubleClick : public testing::TestWithParam<WordCase> {};

// The selection takes the run of like characters around the point, letters or spaces, and ends at
// a line break.
TEST_P(MemoModelDoubleClick, SelectsTheWordOrTheRunOfSpaces) {
    TMemoModel Model = MakeModel(GetParam().Text, 40, 3);
    Model.DoubleClickAt(GetParam().Point);
    EXPECT_EQ(Model.SelStart(), GetParam().SelStart);
    EXPECT_EQ(Model.SelLength(), GetParam().SelLength);
}

// In "Lorem ipsum dolor", column 8 lies in the word from 6 to 11, so 6 and 5. On a line break
// nothing is selected. A point below the text counts as its end, where the word just before it, at
// 3 with 2 letters, is taken.
INSTANTIATE_TEST_SUITE_P(Words, MemoModelDoubleClick,
                         testing::Values(WordCase{"Word", "Lorem ipsum dolor", At(8, 0), 6, 5},
                                         WordCase{"FirstCharacter", "Lorem ipsum dolor", At(0, 0),
                                                  0, 5},
                                         WordCase{"Spaces", "Lorem   ipsum", At(6, 0), 5, 3},
                                         WordCase{"LineBreak", "ab\ncd", At(2, 0), 2, 0},
                                         WordCase{"EndsAtABreak", "ab cd\nef", At(4, 0), 3, 2},
                                         WordCase{"PastTheEnd", "ab cd", At(30, 2), 3, 2},
                                         WordCase{"EmptyText", "", At(0, 0), 0, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MemoModel, DraggingSelectsAndOutsideTheViewScrollsTowardsThePointer) {
    const std::string Text = Words(5000, true);
    TMemoModel Model = MakeModel(Text, 20, 4);
    Model.PressAt(At(2, 0), false);
    Model.DragTo(At(3, 2));
    const std::vector<TMemoPos> Lines = Model.VisibleLineStarts();
    EXPECT_EQ(Model.SelStart(), 2);
    // From the press at offset 2 to column 3 of the third row, across whatever those lines hold.
    EXPECT_EQ(Model.SelLength(), Lines[2] + 3 - 2);
    TMemoPos Top = Model.TopOffset();
    for (int Tick = 0; Tick < 3; ++Tick) {
        // One call stands for one tick: the pointer stays below the view, and each tick must move
        // the view on and put the caret on the new last row. The end where the drag began stays at
        // 2.
        Model.DragScroll({Margin, 50});
        EXPECT_GT(Model.TopOffset(), Top);
        Top = Model.TopOffset();
        EXPECT_EQ(Model.SelStart(), 2);
        EXPECT_EQ(Model.CaretPos(), Model.VisibleLineStarts()[3]); // on the last row
    }
    Model.DragScroll({Margin, -5});
    EXPECT_LT(Model.TopOffset(), Top);
    // Above the view it works the other way round: the caret goes to the row at the top, at column
    // 0 as the pointer is at the margin.
    EXPECT_EQ(Model.CaretPos(), Model.TopOffset());
    Model.PressAt(At(0, 1), true); // a shift click moves only the caret's end
    EXPECT_EQ(Model.SelStart(), 2);
    EXPECT_EQ(Model.CaretPos(), Model.VisibleLineStarts()[1]);
}

struct WheelCase {
    std::vector<int> Turns;
    TMemoPos Lines; // up from where the view was (below: down)
    friend void PrintTo(const WheelCase& Case, std::ostream* Out) {
        for (const int Turn : Case.Turns)
            *Out << Turn << " ";
        *Out << "to " << Case.Lines;
    }
};

class MemoModelWheel : public testing::TestWithParam<WheelCase> {};

TEST_P(MemoModelWheel, ScrollsByWholeLines) {
    const std::string Text = Words(20000, true);
    TMemoModel Model = MakeModel(Text, 20, 4);
    Model.ScrollLines(100);
    std::vector<TMemoPos> Tops;
    for (int I = 0; I < 100; ++I) {
        Tops.push_back(Model.TopOffset());
        Model.ScrollLines(-1);
    }
    Model.ScrollLines(50); // line 50 of those seen, counted upwards
    for (const int Turn : GetParam().Turns)
        Model.Wheel(Turn);
    EXPECT_EQ(Model.TopOffset(), Tops[std::size_t(50 + GetParam().Lines)]);
}

// A line takes a turn of 120, and positive turns go up: 360 gives three. Smaller turns add up, so
// 40 and 40 do nothing yet and a third 40 completes a line. After 100 forward and 100 back, 130
// gives one line.
INSTANTIATE_TEST_SUITE_P(Turns, MemoModelWheel,
                         testing::Values(WheelCase{{360}, 3}, WheelCase{{-360}, -3},
                                         WheelCase{{40, 40}, 0}, WheelCase{{40, 40, 40}, 1},
                                         WheelCase{{100, -100, 130}, 1},
                                         WheelCase{{-60, -60, -240}, -3}));

// What a row shows.

struct RowCase {
    const char* Name;
    const char* Text;
    TMemoPos SelFrom, SelLength;
    int Left, Right; // the columns drawn, in view coordinates
    // Before, inside and after the selection, in this order. All three are there even when empty,
    // with From equal to To.
    std::array<TMemoRun, 3> Runs;
    // Set when the line break is selected as well: where its highlight starts, right behind the
    // last character.
    std::optional<double> BreakX;
};

class MemoModelRow : public testing::TestWithParam<RowCase> {};

// Empty runs are compared in full too, including their X and flag, so a painter may rely on them
// without asking first.
TEST_P(MemoModelRow, SplitsTheDrawnCharactersAtTheSelection) {
    TMemoModel Model = MakeModel(GetParam().Text, 20, 3);
    Model.Select(GetParam().SelFrom, GetParam().SelLength);
    const TMemoRow Row = Model.Row(0, GetParam().Left, GetParam().Right);
    EXPECT_EQ(Row.Top, TMemoModel::TopMargin);
    for (std::size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Row.Runs[I].From, GetParam().Runs[I].From) << I;
        EXPECT_EQ(Row.Runs[I].To, GetParam().Runs[I].To) << I;
        EXPECT_EQ(Row.Runs[I].X, GetParam().Runs[I].X) << I;
        EXPECT_EQ(Row.Runs[I].Selected, GetParam().Runs[I].Selected) << I;
    }
    EXPECT_EQ(Row.SelectedBreakX, GetParam().BreakX);
}

// Character n stands at x 2 + n. For the columns from 4 to 5 the selected run goes from 1 up to 4,
// as character 3 starts at x 5. In "ab\ncd" a selection from 1 to 4 takes in the break,
// highlighted at 2 + 2 = 4; one that ends at 2 stops just before it.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemoModelRow,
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

// Layout when asked.

TEST(MemoModel, LaysOutNothingUntilAskedAndKeepsTheTopThroughChanges) {
    const std::string Text = Words(50000, true);
    TMemoModel Model = MakeModel(Text, 20, 5);
    Model.ScrollToOffset(20000);
    const TMemoPos Top = Model.TopOffset();
    Model.SetWordWrap(false);
    EXPECT_TRUE(Model.LayoutPending());
    // The old lines are dropped at once, so none from the former wrapping can be handed out while
    // the layout is pending.
    EXPECT_EQ(Model.CachedLineCount(), 0u);
    Model.EnsureLayout();
    EXPECT_EQ(Model.TopOffset(), Top);
    // Still longer than the 20000 scrolled to, so the place at the top exists in the new text as
    // well.
    const std::string Shorter = Text.substr(0, 30000);
    Model.SetText(Shorter);
    EXPECT_TRUE(Model.LayoutPending());
    Model.ScrollLines(1); // a command lays out first
    EXPECT_FALSE(Model.LayoutPending());
    // A new text does not send the view back to its start.
    EXPECT_GT(Model.TopOffset(), 0);
    EXPECT_EQ(Model.SelLength(), 0);
}

} // namespace
