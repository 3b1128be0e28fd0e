// A memo's caret and selection, and what keys, clicks, drags and wheel turns do to them and to
// the view.
#include "MemoCaret.h"
#include "MemoTestLines.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace MemoTest;

// One key press: the selection before it, the key, and the anchor and caret expected after it.
// Caret may be the smaller of the two, as in CtrlHomeSelects, where the selection runs back from 9
// to 0.
struct KeyCase {
    const char* Name;
    const char* Text;
    TMemoPos SelFrom, SelLength; // before
    TMemoKey Key;
    TMemoModifiers Mods;
    TMemoPos Anchor, Caret; // after: the selection runs from Anchor to Caret
    TMemoKeyResult Result = TMemoKeyResult::Done;
};

class MemoCaretKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MemoCaretKeys, MoveTheCaretAndSelect) {
    const KeyCase& Case = GetParam();
    // Five columns and three rows: "aaaa bbbb cccc" shows as "aaaa ", "bbbb ", "cccc".
    TMemoLines Lines = MakeLines(Case.Text, 5, 3);
    TMemoCaret Caret;
    // Select leaves the caret at the selection's end: from 2 with length 5 it stands at 7, so
    // Shift+Right takes it to 8 and Shift+Left to 6, while 2 stays as the anchor.
    Caret.Select(Lines, Case.SelFrom, Case.SelLength);
    EXPECT_EQ(Caret.KeyDown(Lines, Case.Key, Case.Mods), Case.Result);
    EXPECT_EQ(Caret.CaretPos(), Case.Caret);
    // The anchor is checked through this pair: SelStart is the lower end and SelLength is never
    // negative, whichever way the selection runs.
    EXPECT_EQ(Caret.SelStart(), std::min(Case.Anchor, Case.Caret));
    EXPECT_EQ(Caret.SelLength(), std::abs(Case.Caret - Case.Anchor));
    // Whatever the key did, the caret must be in view afterwards; an empty rectangle would mean
    // that it is not shown.
    EXPECT_FALSE(Lines.OffsetRect(Caret.CaretPos()).IsEmpty());
}

constexpr TMemoModifiers None{};
// The flags stand in the order Shift, Ctrl, Alt.
constexpr TMemoModifiers Shift{true, false, false};
constexpr TMemoModifiers Ctrl{false, true, false};
constexpr TMemoModifiers CtrlShift{true, true, false};
constexpr TMemoModifiers Alt{false, false, true};
constexpr const char* Three = "aaaa bbbb cccc";

// The rows of Three start at 0, 5 and 10, and the text ends at 14. Down from 2 keeps the column
// and gives 5 + 2 = 7; PageDown in this view of three rows goes two rows on, from 1 to 11. A CR LF
// pair is crossed in one step, 2 to 4, and a word move over it also skips the spaces after it, 0
// to 6.
INSTANTIATE_TEST_SUITE_P(
    Moves, MemoCaretKeys,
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

// Alt takes the arrows away from the memo but not Copy, which is already a command and not a plain
// key. Insert is the memo's with Ctrl, but no longer once Shift is added.
TEST(MemoCaret, KeysTheMemoTakesFromTheWindow) {
    EXPECT_TRUE(TMemoCaret::HandlesKey(TMemoKey::Copy, Alt));
    EXPECT_TRUE(TMemoCaret::HandlesKey(TMemoKey::PageDown, CtrlShift));
    EXPECT_TRUE(TMemoCaret::HandlesKey(TMemoKey::Insert, Ctrl));
    EXPECT_FALSE(TMemoCaret::HandlesKey(TMemoKey::Insert, CtrlShift));
    EXPECT_FALSE(TMemoCaret::HandlesKey(TMemoKey::Left, Alt));
    EXPECT_FALSE(TMemoCaret::HandlesKey(TMemoKey::Other, Ctrl));
}

// The lines start at 0, 5 and 8. From column 3 the first Down can only reach the end of "ab", 5 +
// 2 = 7; the second returns to column 3, 8 + 3 = 11. Had the column been taken from the short
// line, it would end at 10.
TEST(MemoCaret, TheCaretKeepsItsColumnOverShortLines) {
    TMemoLines Lines = MakeLines("abcd\nab\nabcd", 10, 5);
    TMemoCaret Caret;
    Caret.Select(Lines, 3, 0);
    Caret.KeyDown(Lines, TMemoKey::Down, None);
    EXPECT_EQ(Caret.CaretPos(), 7);
    Caret.KeyDown(Lines, TMemoKey::Down, None);
    EXPECT_EQ(Caret.CaretPos(), 11);
}

TEST(MemoCaret, MovingAfterScrollingAwayGoesOnFromTheScreen) {
    const std::string Text = Words(20000, true);
    TMemoLines Lines = MakeLines(Text, 20, 5);
    TMemoCaret Caret;
    Lines.ScrollLines(100);
    const TMemoPos Top = Lines.TopOffset();
    // The caret is still at 0, far above the view. A plain Down counts from the top row shown, so
    // the caret lands on the second row and the view stays where it is.
    Caret.KeyDown(Lines, TMemoKey::Down, None);
    EXPECT_EQ(Lines.TopOffset(), Top);
    EXPECT_EQ(Caret.CaretPos(), Lines.VisibleLineStarts()[1]);
    // A selection grows from where it was instead.
    Caret.Select(Lines, 0, 1);
    // With Shift the move starts from the real caret, so the view comes back to the start of the
    // text and the anchor at 0 is kept.
    Caret.KeyDown(Lines, TMemoKey::Down, Shift);
    EXPECT_EQ(Caret.SelStart(), 0);
    EXPECT_EQ(Lines.TopOffset(), 0);
}

struct ChangeCase {
    const char* Name;
    TMemoKey Key;
    TMemoModifiers Mods;
    // The mc flags expected, joined with |; 0 when the key touched neither the caret nor the
    // selection.
    unsigned Changes;
};

class MemoCaretChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(MemoCaretChanges, SayWhetherTheCaretWasPutSomewhere) {
    const std::string Text = Words(5000, true);
    TMemoLines Lines = MakeLines(Text, 20, 5);
    TMemoCaret Caret;
    // Drops whatever a new caret may have pending, so that the next call reports the key alone.
    Caret.TakeChanges();
    Caret.KeyDown(Lines, GetParam().Key, GetParam().Mods);
    EXPECT_EQ(Caret.TakeChanges(), GetParam().Changes);
    // Taking the changes also clears them, so each one is reported once.
    EXPECT_EQ(Caret.TakeChanges(), 0u);
}

// Left at the start of the text reports both flags although the caret stays at 0: being placed
// counts, not the distance. Select All changes the selection without mcCaretPlaced, and Ctrl+Down
// moves only the view, so it reports nothing.
INSTANTIATE_TEST_SUITE_P(Keys, MemoCaretChanges,
                         testing::Values(ChangeCase{"Move", TMemoKey::Right, None,
                                                    mcCaretPlaced | mcCaretOrSelectionMoved},
                                         ChangeCase{"MoveWithoutGoing", TMemoKey::Left, None,
                                                    mcCaretPlaced | mcCaretOrSelectionMoved},
                                         ChangeCase{"SelectAll", TMemoKey::SelectAll, None,
                                                    mcCaretOrSelectionMoved},
                                         ChangeCase{"ScrollOnly", TMemoKey::Down, Ctrl, 0u},
                                         ChangeCase{"Copy", TMemoKey::Copy, None, 0u}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Rows are 2 high in a height of 5, so two fit in full and half of a third shows. The lines start
// at 0, 5, 10, 15 and 20, and VisibleEnd is 10, where the partly shown row begins. A point far
// below, at 40, hits the line after that row, in column 1: 15 + 1 = 16.
TEST(MemoCaret, APointBelowAPartlyShownRowHitsTheLineAfterIt) {
    std::array<double, 256> Advances;
    Advances.fill(1);
    TMemoLines Lines;
    TMemoCaret Caret;
    Lines.SetMetrics(Advances, 2);
    Lines.SetViewSize(10 + Margin, 5 + TMemoLines::TopMargin);
    Lines.SetText("aaaa\nbbbb\ncccc\ndddd\neeee");
    Lines.EnsureLayout();
    EXPECT_EQ(Lines.FullRows(), 2);
    EXPECT_EQ(Lines.VisibleLineStarts(), Starts({0, 5, 10}));
    EXPECT_EQ(Lines.VisibleEnd(), 10);
    EXPECT_EQ(Lines.OffsetAt({Margin + 1, 40}), 16);
    Caret.DragTo(Lines, {Margin + 1, 40});
    EXPECT_EQ(Caret.CaretPos(), 16);
    EXPECT_EQ(Lines.TopOffset(), 10); // the caret's line is the last one shown in full
}

struct WordCase {
    const char* Name;
    const char* Text;
    TMemoPoint Point;
    TMemoPos SelStart, SelLength;
};

class MemoCaretDoubleClick : public testing::TestWithParam<WordCase> {};

TEST_P(MemoCaretDoubleClick, SelectsTheWordOrTheRunOfSpaces) {
    TMemoLines Lines = MakeLines(GetParam().Text, 40, 3);
    TMemoCaret Caret;
    Caret.DoubleClickAt(Lines, GetParam().Point);
    EXPECT_EQ(Caret.SelStart(), GetParam().SelStart);
    EXPECT_EQ(Caret.SelLength(), GetParam().SelLength);
}

// In "Lorem   ipsum" a click on column 6 takes the whole run of spaces, 5 to 8. A click on the
// line break selects nothing and leaves the caret at 2, and a word stops before a break. A point
// past the end counts as the end of the text, so the last word, "cd", is taken.
INSTANTIATE_TEST_SUITE_P(Words, MemoCaretDoubleClick,
                         testing::Values(WordCase{"Word", "Lorem ipsum dolor", At(8, 0), 6, 5},
                                         WordCase{"FirstCharacter", "Lorem ipsum dolor", At(0, 0),
                                                  0, 5},
                                         WordCase{"Spaces", "Lorem   ipsum", At(6, 0), 5, 3},
                                         WordCase{"LineBreak", "ab\ncd", At(2, 0), 2, 0},
                                         WordCase{"EndsAtABreak", "ab cd\nef", At(4, 0), 3, 2},
                                         WordCase{"PastTheEnd", "ab cd", At(30, 2), 3, 2},
                                         WordCase{"EmptyText", "", At(0, 0), 0, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MemoCaret, DraggingSelectsAndOutsideTheViewScrollsTowardsThePointer) {
    const std::string Text = Words(5000, true);
    TMemoLines Lines = MakeLines(Text, 20, 4);
    TMemoCaret Caret;
    // The press sets the anchor at offset 2. It has to hold through the drag, the scrolling and
    // the shift click below, which move only the caret's end.
    Caret.PressAt(Lines, At(2, 0), false);
    Caret.DragTo(Lines, At(3, 2));
    const std::vector<TMemoPos> Shown = Lines.VisibleLineStarts();
    EXPECT_EQ(Caret.SelStart(), 2);
    EXPECT_EQ(Caret.SelLength(), Shown[2] + 3 - 2);
    TMemoPos Top = Lines.TopOffset();
    for (int Tick = 0; Tick < 3; ++Tick) {
        // The pointer is below the four rows, in the first column. Each call scrolls further and
        // puts the caret at the start of the last row, so the selection grows while the pointer
        // rests.
        Caret.DragScroll(Lines, {Margin, 50});
        EXPECT_GT(Lines.TopOffset(), Top);
        Top = Lines.TopOffset();
        EXPECT_EQ(Caret.SelStart(), 2);
        EXPECT_EQ(Caret.CaretPos(), Lines.VisibleLineStarts()[3]); // on the last row
    }
    // Above the view the same call scrolls up, and the caret goes to the start of the top row.
    Caret.DragScroll(Lines, {Margin, -5});
    EXPECT_LT(Lines.TopOffset(), Top);
    EXPECT_EQ(Caret.CaretPos(), Lines.TopOffset());
    Caret.PressAt(Lines, At(0, 1), true); // a shift click moves only the caret's end
    EXPECT_EQ(Caret.SelStart(), 2);
    EXPECT_EQ(Caret.CaretPos(), Lines.VisibleLineStarts()[1]);
}

struct WheelCase {
    std::vector<int> Turns;
    TMemoPos Lines; // up from where the view was (below: down)
    // GoogleTest finds this by argument-dependent lookup and uses it to print the case when a test
    // fails.
    friend void PrintTo(const WheelCase& Case, std::ostream* Out) {
        for (const int Turn : Case.Turns)
            *Out << Turn << " ";
        *Out << "to " << Case.Lines;
    }
};

class MemoCaretWheel : public testing::TestWithParam<WheelCase> {};

TEST_P(MemoCaretWheel, ScrollsByWholeLines) {
    const std::string Text = Words(20000, true);
    TMemoLines Lines = MakeLines(Text, 20, 4);
    TMemoCaret Caret;
    Lines.ScrollLines(100);
    std::vector<TMemoPos> Tops;
    for (int I = 0; I < 100; ++I) {
        Tops.push_back(Lines.TopOffset());
        Lines.ScrollLines(-1);
    }
    Lines.ScrollLines(50); // line 50 of those seen, counted upwards
    for (const int Turn : GetParam().Turns)
        Caret.Wheel(Lines, Turn);
    EXPECT_EQ(Lines.TopOffset(), Tops[std::size_t(50 + GetParam().Lines)]);
}

// A turn of 120 is one line, and positive turns go up. Smaller turns are kept until they make a
// line: 40 twice moves nothing, a third time one line. Likewise -60 twice gives one line down and
// -240 two more.
INSTANTIATE_TEST_SUITE_P(Turns, MemoCaretWheel,
                         testing::Values(WheelCase{{360}, 3}, WheelCase{{-360}, -3},
                                         WheelCase{{40, 40}, 0}, WheelCase{{40, 40, 40}, 1},
                                         WheelCase{{100, -100, 130}, 1},
                                         WheelCase{{-60, -60, -240}, -3}));

} // namespace
