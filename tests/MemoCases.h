#pragma once

// What the memo does for a user, the same on either widget set: wrapping, line breaks, copying
// by keys and by the context menu, scrolling down and back up, scrolling to the end, selecting
// with the mouse, the selection's highlight and Tab. Each widget set's test drives its own memo
// (TMemoDriver) the way its user does and runs every row.

#include "FillText.h"
#include "MemoLines.h"
#include "SourceText.h"
#include "String.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How the view is moved a step down or up: the scroll bar's arrows (BarLines) and track
// (BarPages), the keys, the wheel by notches and by thirds of a notch (a fine-grained wheel),
// and the memo's own line and page commands where the widget set has them (else the bar's).
enum class TMemoMove { Lines, Pages, PageKeys, BarLines, BarPages, Wheel, WheelThirds };

// How the view goes to the end.
enum class TMemoToEnd { CtrlEnd, BarBottom, ThumbDragged };

// One widget set's memo, shown in a window of the test's own with the focus, as the program's
// display: word wrap and a vertical scroll bar.
class TMemoDriver {
public:
    virtual ~TMemoDriver() = default;

    virtual void SetText(const String& Text) = 0;
    virtual void SetWordWrap(bool Value) = 0;
    virtual void Select(TMemoPos Start, TMemoPos Length) = 0;
    virtual TMemoPos SelStart() const = 0;
    virtual TMemoPos SelLength() const = 0;
    virtual TMemoPos CaretPos() const = 0;
    virtual String SelText() const = 0;
    virtual TMemoPos TopOffset() const = 0;
    virtual std::vector<TMemoPos> VisibleLineStarts() const = 0;
    virtual TMemoPos VisibleEnd() const = 0;
    virtual int VisibleLineCount() const = 0;

    // The user's keys, separated by spaces: "shift+Right ctrl+c", in the names of xdotool.
    virtual void Keys(std::string_view Strokes) = 0;
    // The context menu opened on the memo, and its command with this underlined letter chosen.
    virtual void MenuCommand(char Letter) = 0;
    // The left button pressed on the character at From, moved over Over to To and let go.
    virtual void Drag(TMemoPos From, TMemoPos Over, TMemoPos To) = 0;
    virtual void Click(TMemoPos At, bool Shift) = 0;
    virtual void DoubleClick(TMemoPos At) = 0;
    // The clicks the memo reported.
    virtual int Clicks() const = 0;
    virtual void Move(TMemoMove How, int Direction) = 0;
    virtual void ToEnd(TMemoToEnd How) = 0;
    // The vertical bar's thumb: dragged to Fraction of its track, taken to the top.
    virtual void DragThumb(double Fraction) = 0;
    virtual void BarToTop() = 0;
    struct TBar {
        int Value = 0;
        int End = 0; // the thumb's last place
    };
    virtual TBar VerticalBar() const = 0;
    // Tab pressed in the memo, in a window with a control after it: whether that has the focus.
    virtual bool TabMovesOn() = 0;

    // The clipboard, as another program reads and writes it.
    virtual std::string Clipboard() = 0;
    virtual void SetClipboard(const std::string& Text) = 0;
    // Checks, where the widget set can, that the clipboard holds the text's own characters from
    // From on rather than a copy.
    virtual void ExpectClipboardShares(TMemoPos From) { (void)From; }

    // The width of characters as the widget set's font measures them, and the room for a line.
    virtual double TextWidth(std::string_view Chars) = 0;
    virtual double WrapRoom() = 0;
    // How many pixels of the character at Offset's cell are in the selection's colour, and in
    // the selected text's.
    virtual int HighlightPixels(TMemoPos Offset) = 0;
    virtual int HighlightedTextPixels(TMemoPos Offset) = 0;
};

// One key of TMemoDriver::Keys, with the modifiers held around it.
struct MemoStroke {
    bool Shift = false;
    bool Ctrl = false;
    std::string_view Key;
};

inline std::vector<MemoStroke> MemoStrokes(std::string_view Strokes) {
    std::vector<MemoStroke> Result;
    while (!Strokes.empty()) {
        const std::size_t Space = Strokes.find(' ');
        MemoStroke Stroke{false, false, Strokes.substr(0, Space)};
        Strokes = Space == Strokes.npos ? std::string_view() : Strokes.substr(Space + 1);
        for (std::size_t Plus; (Plus = Stroke.Key.find('+')) != Stroke.Key.npos;) {
            (Stroke.Key.substr(0, Plus) == "shift" ? Stroke.Shift : Stroke.Ctrl) = true;
            Stroke.Key = Stroke.Key.substr(Plus + 1);
        }
        Result.push_back(Stroke);
    }
    return Result;
}

// The toolkit's code for a key name of the driver's Names table, which lists them all.
template <class TCode, std::size_t N>
TCode MemoKeyCode(const std::pair<std::string_view, TCode> (&Names)[N], std::string_view Key) {
    for (const auto& [Name, Code] : Names)
        if (Name == Key)
            return Code;
    ADD_FAILURE() << "no key " << Key;
    return Names[0].second;
}

inline String MemoFill(std::size_t Length) {
    return GenerateFillText(SourceText, std::int32_t(Length));
}

// A text as long as the largest preset and more, whose bar moves by bytes.
constexpr std::size_t MemoLargeText = 100'000'000;

inline std::string_view MemoPart(const String& Text, TMemoPos From, TMemoPos To) {
    return Text.View().substr(std::size_t(From), std::size_t(To - From));
}

// Wrapping and line breaks.

// Each line fits the width as the widget set's font measures it, and the next line's first word
// would not have fitted after it.
inline void CheckWrapsAtWordsToTheWidth(TMemoDriver& Memo) {
    const String Text = MemoFill(5000);
    Memo.SetText(Text);
    const std::vector<TMemoPos> Starts = Memo.VisibleLineStarts();
    ASSERT_GT(Starts.size(), 5u);
    EXPECT_EQ(Starts[0], 0);
    const std::string_view All = Text.View();
    for (std::size_t I = 0; I + 1 < Starts.size(); ++I) {
        const std::string_view Line = MemoPart(Text, Starts[I], Starts[I + 1]);
        ASSERT_EQ(Line.back(), ' ') << "line " << I << " breaks inside a word";
        EXPECT_NE(All[std::size_t(Starts[I + 1])], ' ') << "line " << I + 1;
        const TMemoPos NextWordEnd = TMemoPos(All.find(' ', std::size_t(Starts[I + 1])));
        EXPECT_LE(Memo.TextWidth(Line.substr(0, Line.size() - 1)), Memo.WrapRoom()) << Line;
        EXPECT_GT(Memo.TextWidth(MemoPart(Text, Starts[I], NextWordEnd)), Memo.WrapRoom()) << Line;
    }
}

inline void CheckBreaksALongWordAnywhere(TMemoDriver& Memo) {
    Memo.SetText(String(std::string(500, 'x') + " y"));
    const std::vector<TMemoPos> Starts = Memo.VisibleLineStarts();
    ASSERT_GE(Starts.size(), 3u);
    const TMemoPos PerLine = Starts[1];
    EXPECT_GT(PerLine, 10);
    for (std::size_t I = 1; I + 1 < Starts.size() && Starts[I + 1] <= 500; ++I)
        EXPECT_EQ(Starts[I + 1] - Starts[I], PerLine);
}

struct MemoBreakCase {
    const char* Name;
    std::string Text;
    bool Wrap;
    std::vector<TMemoPos> Starts;
};

inline void PrintTo(const MemoBreakCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

inline const MemoBreakCase MemoBreakCases[] = {
    {"Empty", "", true, {0}},
    {"OneWord", "one", true, {0}},
    {"EachBreak", "one\r\ntwo\nthree\rfour", true, {0, 5, 9, 15}},
    {"EmptyLine", "a\n\nb", true, {0, 2, 3}},
    {"BreakAtTheEnd", "end\r\n", true, {0, 5}},
    {"WithoutWrapOnlyAtBreaks", std::string(3000, 'm') + "\r\nshort\nlast", false, {0, 3002, 3008}},
};

// A line starts after each break; without word wrap nowhere else, and wrapped again, a long
// line is broken before its break.
inline void CheckBreakCase(TMemoDriver& Memo, const MemoBreakCase& Case) {
    Memo.SetText(String(Case.Text));
    Memo.SetWordWrap(Case.Wrap);
    EXPECT_EQ(Memo.VisibleLineStarts(), Case.Starts);
    if (Case.Wrap)
        return;
    Memo.SetWordWrap(true);
    const std::vector<TMemoPos> Wrapped = Memo.VisibleLineStarts();
    ASSERT_GT(Wrapped.size(), 1u);
    EXPECT_GT(Wrapped[1], 0);
    EXPECT_LT(Wrapped[1], Case.Starts[1]);
}

// Copying.

struct MemoCopyCase {
    const char* Name;
    TMemoPos SelFrom, SelLength; // selected first; a negative start: nothing
    const char* Keys;
    char Menu;         // a context menu command chosen before the keys, or 0
    TMemoPos From, To; // selected after, and on the clipboard; -1: to the end
};

inline void PrintTo(const MemoCopyCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

inline const MemoCopyCase MemoCopyCases[] = {
    {"CtrlC", 6, 5, "ctrl+c", 0, 6, 11},
    {"CtrlInsert", 6, 5, "ctrl+Insert", 0, 6, 11},
    {"MenuCopy", 6, 5, "", 'c', 6, 11},
    {"MenuSelectAll", 6, 5, "ctrl+c", 'a', 0, -1},
    {"CtrlA_CtrlC", -1, 0, "ctrl+a ctrl+c", 0, 0, -1},
    {"CtrlA_CtrlInsert", -1, 0, "ctrl+a ctrl+Insert", 0, 0, -1},
    {"ShiftRight", -1, 0, "shift+Right shift+Right shift+Right shift+Right shift+Right ctrl+c", 0,
     0, 5},
    {"CtrlShiftRight", -1, 0, "ctrl+shift+Right ctrl+shift+Right ctrl+c", 0, 0, 12},
    {"ShiftLeftFromTheEnd", -1, 0, "ctrl+End shift+Left shift+Left ctrl+c", 0, 4998, -1},
    {"NothingSelected", -1, 0, "Right ctrl+c", 0, 1, 1},
};

// Exactly the selection goes on the clipboard, and copying moves nothing; with nothing
// selected the clipboard stays as it was.
inline void CheckCopyCase(TMemoDriver& Memo, const MemoCopyCase& Case) {
    const String Text = MemoFill(5000);
    Memo.SetClipboard("before");
    Memo.SetText(Text);
    if (Case.SelFrom >= 0)
        Memo.Select(Case.SelFrom, Case.SelLength);
    if (Case.Menu)
        Memo.MenuCommand(Case.Menu);
    Memo.Keys(Case.Keys);
    const TMemoPos To = Case.To < 0 ? TMemoPos(Text.Length()) : Case.To;
    EXPECT_EQ(Memo.Clipboard(), Case.From < To ? MemoPart(Text, Case.From, To) : "before");
    if (Case.From < To)
        Memo.ExpectClipboardShares(Case.From);
    EXPECT_EQ(Memo.SelStart(), Case.From);
    EXPECT_EQ(Memo.SelLength(), To - Case.From);
}

inline void CheckKeysMoveTheCaretAndShiftSelects(TMemoDriver& Memo) {
    const String Text = MemoFill(5000);
    Memo.SetText(Text);
    const std::vector<TMemoPos> Starts = Memo.VisibleLineStarts();
    Memo.Keys("shift+Right shift+Right shift+Right shift+Right shift+Right");
    EXPECT_EQ(Memo.SelText(), "Lorem");
    Memo.Keys("ctrl+shift+Right ctrl+shift+Right");
    EXPECT_EQ(Memo.SelText(), "Lorem ipsum ");
    Memo.Keys("Down");
    EXPECT_EQ(Memo.SelLength(), 0);
    EXPECT_GE(Memo.CaretPos(), Starts[1]);
    EXPECT_LT(Memo.CaretPos(), Starts[2]);
    Memo.Keys("Home");
    EXPECT_EQ(Memo.CaretPos(), Starts[1]);
    Memo.Keys("shift+End");
    // To the end of the line, without the space it was broken after.
    EXPECT_EQ(Memo.SelText().View(), MemoPart(Text, Starts[1], Starts[2] - 1));
    Memo.Keys("Home shift+Down");
    EXPECT_EQ(Memo.SelText().View(), MemoPart(Text, Starts[1], Starts[2]));
    Memo.Keys("ctrl+shift+End");
    EXPECT_EQ(Memo.SelStart(), Starts[1]);
    EXPECT_EQ(Memo.SelStart() + Memo.SelLength(), TMemoPos(Text.Length()));
    EXPECT_EQ(Memo.VisibleEnd(), TMemoPos(Text.Length()));
    Memo.Keys("ctrl+Home");
    EXPECT_EQ(Memo.CaretPos(), 0);
    EXPECT_EQ(Memo.SelLength(), 0);
    EXPECT_EQ(Memo.TopOffset(), 0);
}

// Scrolling.

struct MemoScrollCase {
    const char* Name;
    TMemoMove How;
    double Where; // the thumb's place first, as a fraction of its track
};

inline void PrintTo(const MemoScrollCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

inline const MemoScrollCase MemoScrollCases[] = {
    {"LinesAtTheTop", TMemoMove::Lines, 0},           {"LinesAt50", TMemoMove::Lines, 0.5},
    {"PagesAtTheTop", TMemoMove::Pages, 0},           {"PagesAt50", TMemoMove::Pages, 0.5},
    {"PageKeysAtTheTop", TMemoMove::PageKeys, 0},     {"PageKeysAt37", TMemoMove::PageKeys, 0.37},
    {"BarLinesAtTheTop", TMemoMove::BarLines, 0},     {"BarLinesAt50", TMemoMove::BarLines, 0.5},
    {"BarPagesAt50", TMemoMove::BarPages, 0.5},       {"BarPagesAt95", TMemoMove::BarPages, 0.95},
    {"BarPagesAt99", TMemoMove::BarPages, 0.99},      {"WheelAt50", TMemoMove::Wheel, 0.5},
    {"WheelThirdsAt50", TMemoMove::WheelThirds, 0.5},
};

// Down and back up shows the same lines with the bar where it was; and up and back down, where
// the lines above have not been seen before.
inline void CheckScrollCase(TMemoDriver& Memo, const MemoScrollCase& Case) {
    Memo.SetText(MemoFill(MemoLargeText));
    if (Case.Where > 0)
        Memo.DragThumb(Case.Where);
    const auto Go = [&](int Direction) {
        for (int Step = 0; Step < 5; ++Step)
            Memo.Move(Case.How, Direction);
    };
    const std::vector<TMemoPos> Before = Memo.VisibleLineStarts();
    const int BarBefore = Memo.VerticalBar().Value;
    Go(1);
    EXPECT_GT(Memo.TopOffset(), Before[0]);
    EXPECT_GT(Memo.VerticalBar().Value, BarBefore);
    Go(-1);
    EXPECT_EQ(Memo.VisibleLineStarts(), Before);
    EXPECT_EQ(Memo.VerticalBar().Value, BarBefore);
    Go(-1);
    if (Before[0] == 0) { // nothing above the top
        EXPECT_EQ(Memo.VisibleLineStarts(), Before);
        return;
    }
    EXPECT_LT(Memo.TopOffset(), Before[0]);
    Go(1);
    EXPECT_EQ(Memo.VisibleLineStarts(), Before);
    EXPECT_EQ(Memo.VerticalBar().Value, BarBefore);
}

struct MemoToEndCase {
    const char* Name;
    TMemoToEnd How;
};

inline void PrintTo(const MemoToEndCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

inline const MemoToEndCase MemoToEndCases[] = {
    {"CtrlEnd", TMemoToEnd::CtrlEnd},
    {"BarBottom", TMemoToEnd::BarBottom},
    {"ThumbDragged", TMemoToEnd::ThumbDragged},
};

// The last line shows the text's last characters with the bar at its end; further down goes
// nowhere, and Ctrl+End from the top comes back to the same lines.
inline void CheckToEndCase(TMemoDriver& Memo, const MemoToEndCase& Case) {
    const String Text = MemoFill(MemoLargeText);
    const auto Size = TMemoPos(Text.Length());
    Memo.SetText(Text);
    const TMemoDriver::TBar Top = Memo.VerticalBar();
    EXPECT_EQ(Top.Value, 0);
    EXPECT_GT(Top.End, 0);
    Memo.ToEnd(Case.How);
    EXPECT_EQ(Memo.VisibleEnd(), Size);
    const std::vector<TMemoPos> Starts = Memo.VisibleLineStarts();
    EXPECT_EQ(int(Starts.size()), Memo.VisibleLineCount());
    EXPECT_EQ(MemoPart(Text, Starts.back(), Size).back(), '.');
    const TMemoDriver::TBar End = Memo.VerticalBar();
    EXPECT_EQ(End.Value, End.End);
    EXPECT_EQ(End.End, Top.End);
    Memo.Move(TMemoMove::BarLines, 1);
    EXPECT_EQ(Memo.VisibleLineStarts(), Starts);
    Memo.BarToTop();
    EXPECT_EQ(Memo.TopOffset(), 0);
    Memo.Keys("ctrl+End");
    EXPECT_EQ(Memo.VisibleLineStarts(), Starts);
    EXPECT_EQ(Memo.CaretPos(), Size);
}

// The mouse, Tab and the looks.

inline void CheckMouseSelects(TMemoDriver& Memo) {
    Memo.SetText(MemoFill(5000));
    const std::vector<TMemoPos> Starts = Memo.VisibleLineStarts();
    Memo.Drag(0, Starts[1], Starts[2] + 3);
    EXPECT_EQ(Memo.SelStart(), 0);
    EXPECT_EQ(Memo.SelLength(), Starts[2] + 3);
    EXPECT_EQ(Memo.Clicks(), 1);
    Memo.Click(Starts[1], false);
    EXPECT_EQ(Memo.SelLength(), 0);
    EXPECT_EQ(Memo.CaretPos(), Starts[1]);
    Memo.Click(Starts[1] + 7, true);
    EXPECT_EQ(Memo.SelStart(), Starts[1]);
    EXPECT_EQ(Memo.SelLength(), 7);
    // "ipsum" is the second word of the text.
    Memo.DoubleClick(8);
    EXPECT_EQ(Memo.SelText(), "ipsum");
}

inline void CheckTabMovesOn(TMemoDriver& Memo) {
    Memo.SetText(MemoFill(100));
    EXPECT_TRUE(Memo.TabMovesOn());
}

inline void CheckShowsTheSelectionHighlighted(TMemoDriver& Memo) {
    Memo.SetText("MMMM WWWW");
    EXPECT_EQ(Memo.HighlightPixels(1), 0);
    Memo.Select(0, 4);
    EXPECT_GT(Memo.HighlightPixels(1), 0);
    EXPECT_GT(Memo.HighlightedTextPixels(1), 0);
    EXPECT_EQ(Memo.HighlightPixels(6), 0) << "past the selection";
}

// The scenarios without a table, by name, for a driver's TEST_P.
struct MemoScenario {
    const char* Name;
    void (*Check)(TMemoDriver&);
};

inline void PrintTo(const MemoScenario& Case, std::ostream* Out) {
    *Out << Case.Name;
}

inline const MemoScenario MemoScenarios[] = {
    {"WrapsAtWordsToTheWidth", CheckWrapsAtWordsToTheWidth},
    {"BreaksALongWordAnywhere", CheckBreaksALongWordAnywhere},
    {"KeysMoveTheCaretAndShiftSelects", CheckKeysMoveTheCaretAndShiftSelects},
    {"MouseSelectsByDragShiftClickAndDoubleClick", CheckMouseSelects},
    {"TabMovesOnToTheNextControl", CheckTabMovesOn},
    {"ShowsTheSelectionHighlighted", CheckShowsTheSelectionHighlighted},
};

// Names the rows of a table by their Name, for INSTANTIATE_TEST_SUITE_P.
struct MemoCaseName {
    template <class T> std::string operator()(const testing::TestParamInfo<T>& Info) const {
        return Info.param.Name;
    }
};

template <class TDriver, class TCase>
class MemoRows : public TDriver, public testing::WithParamInterface<TCase> {};

// Every table's rows for Driver, a fixture that is a TMemoDriver, in test suites named Prefix...
#define LOREM_MEMO_CASES(Prefix, Driver)                                                           \
    using Prefix##Scenario = MemoRows<Driver, MemoScenario>;                                       \
    TEST_P(Prefix##Scenario, Runs) {                                                               \
        GetParam().Check(*this);                                                                   \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Memo, Prefix##Scenario, testing::ValuesIn(MemoScenarios),             \
                             MemoCaseName());                                                      \
    using Prefix##Breaks = MemoRows<Driver, MemoBreakCase>;                                        \
    TEST_P(Prefix##Breaks, StartALineAfterEachBreak) {                                             \
        CheckBreakCase(*this, GetParam());                                                         \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Texts, Prefix##Breaks, testing::ValuesIn(MemoBreakCases),             \
                             MemoCaseName());                                                      \
    using Prefix##Copy = MemoRows<Driver, MemoCopyCase>;                                           \
    TEST_P(Prefix##Copy, PutsExactlyTheSelectionOnTheClipboard) {                                  \
        CheckCopyCase(*this, GetParam());                                                          \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Ways, Prefix##Copy, testing::ValuesIn(MemoCopyCases),                 \
                             MemoCaseName());                                                      \
    using Prefix##Scroll = MemoRows<Driver, MemoScrollCase>;                                       \
    TEST_P(Prefix##Scroll, DownThenUpComesBackToTheSameLines) {                                    \
        CheckScrollCase(*this, GetParam());                                                        \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Moves, Prefix##Scroll, testing::ValuesIn(MemoScrollCases),            \
                             MemoCaseName());                                                      \
    using Prefix##ToEnd = MemoRows<Driver, MemoToEndCase>;                                         \
    TEST_P(Prefix##ToEnd, ShowsTheLastLineWithTheBarAtItsEnd) {                                    \
        CheckToEndCase(*this, GetParam());                                                         \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Ways, Prefix##ToEnd, testing::ValuesIn(MemoToEndCases), MemoCaseName())
