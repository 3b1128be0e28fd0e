// The memo host without a toolkit: a site that records what the host asks of it, every
// character 1 pixel wide and lines 1 pixel high, so that a view of C x R pixels (plus the
// margins) holds lines of C characters, R of them; and a painter that records what it is told.

#include "MemoHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ten columns take two words of Words() with their spaces, so lines of such a text start at
// multiples of 10. Nearly every offset expected below rests on this and on Rows.
constexpr int Columns = 10;
constexpr int Rows = 4;

class TFakeSite : public TMemoSite {
public:
    TMemoPoint Size{Columns + TMemoLines::LeftMargin, Rows + TMemoLines::TopMargin};
    bool IsShown = true;
    int Measures = 0;
    int Syncs = 0;
    bool Timer = false;
    int TimerSwitches = 0;

    TMemoPoint ViewSize() const override { return Size; }
    bool Shown() const override { return IsShown; }
    void Measure(TMemoLines& Target) override {
        ++Measures;
        std::array<double, 256> Advances;
        Advances.fill(1);
        Target.SetMetrics(Advances, 1);
    }
    void SyncScrollBars() override { ++Syncs; }
    void CaretOrSelectionChanged(unsigned) override {}
    void Repaint() override {}
    void SetDragTimer(bool On) override {
        Timer = On;
        ++TimerSwitches;
    }
};

// One record serves all three calls of the painter, kept in the order they came, so a test can ask
// what was drawn first or last. Chars stays empty for fills and carets.
struct TDrawn {
    enum { Fill, Run, Caret } What;
    double X;
    int Top;
    std::string Chars; // of a run
    TMemoInk Ink;
};

class TFakePainter : public TMemoPainter {
public:
    std::vector<TDrawn> Drawn;

    void Fill(double Left, int Top, double, int, TMemoInk Ink) override {
        Drawn.push_back({TDrawn::Fill, Left, Top, {}, Ink});
    }
    void DrawRun(double X, int Top, std::string_view Chars, TMemoInk Ink) override {
        Drawn.push_back({TDrawn::Run, X, Top, std::string(Chars), Ink});
    }
    void DrawCaret(const TMemoRect& Caret) override {
        Drawn.push_back({TDrawn::Caret, double(Caret.Left), Caret.Top, {}, TMemoInk::Text});
    }
    int Count(decltype(TDrawn::What) What) const {
        int Result = 0;
        for (const TDrawn& D : Drawn)
            Result += D.What == What;
        return Result;
    }
};

// Words of four letters: two to a line of ten columns.
std::string Words(int Count) {
    std::string Text;
    for (int I = 0; I < Count; ++I)
        Text += std::string(4, char('a' + I % 26)) + ' ';
    return Text;
}

TMemoPoint At(int Column, int Row) {
    return {TMemoLines::LeftMargin + Column, TMemoLines::TopMargin + Row};
}

class MemoHostTest : public testing::Test {
protected:
    // Site must stand before Host: members are constructed in this order, and Host is built on a
    // reference to Site. Tests change the fields of Site later and the host sees it.
    TFakeSite Site;
    TMemoHost Host{Site};
};

// A hidden memo (a work buffer) is given texts without laying them out, answers about its lines
// from a copy that it lays out for the question, and stays as it was.
TEST_F(MemoHostTest, AHiddenViewAnswersFromALaidOutCopy) {
    Site.IsShown = false;
    Host.SetText(Words(100));
    EXPECT_TRUE(Host.LayoutPending());
    EXPECT_EQ(Site.Syncs, 0);
    EXPECT_EQ(Host.VisibleLineStarts(), (std::vector<TMemoPos>{0, 10, 20, 30}));
    EXPECT_EQ(Host.VisibleEnd(), 40);
    EXPECT_EQ(Host.OffsetAt(At(0, 1)), 10);
    EXPECT_FALSE(Host.OffsetRect(10).IsEmpty());
    EXPECT_TRUE(Host.LayoutPending()) << "the question laid out a copy";
    EXPECT_EQ(Site.Syncs, 0);
    // Shown, it lays out once, and the bars follow.
    Site.IsShown = true;
    Host.LayOut();
    EXPECT_FALSE(Host.LayoutPending());
    EXPECT_EQ(Site.Syncs, 1);
    EXPECT_EQ(Host.TopOffset(), 0);
}

TEST_F(MemoHostTest, AShownViewLaysOutEachTextAtOnceAndMeasuresOnlyAfterAFontChange) {
    Host.SetText(Words(100));
    EXPECT_FALSE(Host.LayoutPending());
    EXPECT_EQ(Site.Measures, 1);
    Host.SetText(Words(50));
    EXPECT_EQ(Site.Measures, 1);
    Host.FontChanged();
    EXPECT_EQ(Site.Measures, 2);
    EXPECT_FALSE(Host.LayoutPending());
}

struct ScrollCase {
    const char* Name;
    double Start; // the top first, as a fraction of the text
    TMemoScroll Action;
    // The position for Thumb, in units of the bar, which for a text this small are offsets. The
    // other actions are given 0.
    int Value;
    TMemoPos Top; // afterwards; -1: the last page, ending with the text
};

class MemoHostScroll : public MemoHostTest, public testing::WithParamInterface<ScrollCase> {};

// 100 words make 50 lines of 10 bytes; 4 of them are shown.
TEST_P(MemoHostScroll, MovesTheViewAsTheBarAsks) {
    const ScrollCase& Case = GetParam();
    Host.SetText(Words(100));
    Host.ScrollToOffset(TMemoPos(Case.Start * 500));
    Host.Scroll(Case.Action, Case.Value);
    if (Case.Top < 0) {
        EXPECT_EQ(Host.VisibleEnd(), Host.Size());
        EXPECT_EQ(Host.TopOffset(), 460);
    } else {
        EXPECT_EQ(Host.TopOffset(), Case.Top);
    }
    EXPECT_EQ(Host.VerticalBar().Value, TMemoScrollBars::ToBar(Host.TopOffset(), Host.Size()));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, MemoHostScroll,
    testing::Values(ScrollCase{"LineDown", 0, TMemoScroll::LineDown, 0, 10},
                    ScrollCase{"LineUp", 0.5, TMemoScroll::LineUp, 0, 240},
                    ScrollCase{"LineUpAtTheTop", 0, TMemoScroll::LineUp, 0, 0},
                    ScrollCase{"PageDown", 0, TMemoScroll::PageDown, 0, 40},
                    ScrollCase{"PageUp", 0.5, TMemoScroll::PageUp, 0, 210},
                    ScrollCase{"Top", 0.5, TMemoScroll::Top, 0, 0},
                    ScrollCase{"Bottom", 0, TMemoScroll::Bottom, 0, -1},
                    ScrollCase{"ThumbToALine", 0, TMemoScroll::Thumb, 300, 300},
                    ScrollCase{"ThumbInsideALine", 0, TMemoScroll::Thumb, 305, 300},
                    ScrollCase{"ThumbPastTheEnd", 0, TMemoScroll::Thumb, 499, -1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(MemoHostTest, TheHorizontalBarScrollsALineThatRunsPastTheEdge) {
    Host.SetWordWrap(false);
    Host.SetText(std::string(100, 'm'));
    const TMemoScrollBar Bar = Host.HorizontalBar();
    ASSERT_GT(Bar.Max, 0);
    Host.ScrollSideways(TMemoScroll::Bottom);
    EXPECT_EQ(Host.HorizontalBar().Value, Bar.Max);
    EXPECT_EQ(Host.OffsetAt(At(0, 0)), Bar.Max);
    Host.ScrollSideways(TMemoScroll::LineUp);
    EXPECT_EQ(Host.HorizontalBar().Value, Bar.Max - Bar.Step);
    Host.ScrollSideways(TMemoScroll::Thumb, 5);
    EXPECT_EQ(Host.OffsetAt(At(0, 0)), 5);
    Host.ScrollSideways(TMemoScroll::Top);
    EXPECT_EQ(Host.HorizontalBar().Value, 0);
}

// Dragged below the view, the selection follows the pointer one line a tick of the drag timer,
// which runs only while the pointer is outside; let go outside, it is no click.
TEST_F(MemoHostTest, ADragBelowTheViewScrollsOnByTheTimerAndSelects) {
    Host.SetText(Words(100));
    Host.Press(At(0, 0), false);
    EXPECT_TRUE(Host.Dragging());
    Host.DragTo(At(3, 2));
    EXPECT_FALSE(Site.Timer);
    EXPECT_EQ(Host.SelLength(), 23);
    Host.DragTo(At(3, Rows + 5));
    Host.DragTo(At(4, Rows + 6)); // the timer is started once
    EXPECT_TRUE(Site.Timer);
    EXPECT_EQ(Site.TimerSwitches, 1);
    // Read only after the drags, since a drag to a point below the view may scroll by itself
    // before the first tick.
    const TMemoPos Top = Host.TopOffset();
    Host.DragTick();
    const TMemoPos Next = Host.TopOffset();
    EXPECT_GT(Next, Top);
    Host.DragTick();
    EXPECT_GT(Host.TopOffset(), Next);
    // The selection runs from the press to the pointer's column on the last line shown.
    EXPECT_EQ(Host.SelStart(), 0);
    // Four is the column of the last DragTo, which the ticks go on using, as they are given no
    // point of their own.
    EXPECT_EQ(Host.SelLength(), Host.VisibleLineStarts().back() + 4);
    EXPECT_FALSE(Host.Release(At(4, Rows + 6)));
    EXPECT_FALSE(Host.Dragging());
    EXPECT_FALSE(Site.Timer);
}

TEST_F(MemoHostTest, BackInsideTheViewTheTimerStopsAndAReleaseThereIsAClick) {
    Host.SetText(Words(100));
    Host.Press(At(0, 1), false);
    // The text is at its top already, yet the timer starts: what counts is where the pointer is,
    // not whether there is anything to scroll.
    Host.DragTo(At(0, -3));
    EXPECT_TRUE(Site.Timer);
    Host.DragTo(At(2, 1));
    EXPECT_FALSE(Site.Timer);
    EXPECT_TRUE(Host.Release(At(2, 1)));
    EXPECT_EQ(Host.SelLength(), 2);
    EXPECT_FALSE(Host.Release(At(2, 1))) << "no press, no click";
    Host.Press(At(0, 0), false);
    Host.DragTo(At(0, Rows + 2));
    // Ending a drag without a release must stop the timer too, or the ticks would go on scrolling
    // with no button held.
    Host.EndDrag(); // the capture lost
    EXPECT_FALSE(Site.Timer);
    EXPECT_FALSE(Host.Dragging());
}

struct CaretCase {
    const char* Name;
    bool ReadOnly;
    // ShowsCaret does not depend on this; only Paint is told. An editable memo whose caret is
    // blinked off still answers true.
    bool CaretOn; // the toolkit's blinking and focus
    int Carets;
};

class MemoHostCaret : public MemoHostTest, public testing::WithParamInterface<CaretCase> {};

// Read-only or not, the caret is painted where the toolkit's blinking and focus say.
TEST_P(MemoHostCaret, IsPaintedWhereverItBlinksOnReadOnlyOrNot) {
    Host.SetText(Words(10));
    Host.SetReadOnly(GetParam().ReadOnly);
    Host.Select(12, 0);
    TFakePainter Painter;
    Host.Paint(Painter, {0, 0, Site.Size.X, Site.Size.Y}, GetParam().CaretOn);
    ASSERT_EQ(Painter.Count(TDrawn::Caret), GetParam().Carets);
    if (GetParam().Carets)
        EXPECT_EQ(Painter.Drawn.back().X, Host.CaretRect().Left);
}

INSTANTIATE_TEST_SUITE_P(States, MemoHostCaret,
                         testing::Values(CaretCase{"ReadOnly", true, true, 1},
                                         CaretCase{"ReadOnlyBlinkedOff", true, false, 0},
                                         CaretCase{"Editable", false, true, 1},
                                         CaretCase{"EditableBlinkedOff", false, false, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(MemoHostTest, PaintsTheSelectionAndASelectedBreakHighlighted) {
    Host.SetText("ab cd\nef");
    Host.Select(1, 5); // "b cd" and the line break
    TFakePainter Painter;
    Host.Paint(Painter, {0, 0, Site.Size.X, Site.Size.Y}, false);
    std::vector<std::string> Runs;
    for (const TDrawn& D : Painter.Drawn)
        if (D.What == TDrawn::Run)
            Runs.push_back(D.Chars + (D.Ink == TMemoInk::HighlightedText ? "*" : ""));
    EXPECT_EQ(Runs, (std::vector<std::string>{"a", "b cd*", "ef"}));
    ASSERT_GE(Painter.Drawn.size(), 1u);
    EXPECT_EQ(Painter.Drawn[0].Ink, TMemoInk::Background);
    int Highlights = 0;
    for (const TDrawn& D : Painter.Drawn)
        if (D.What == TDrawn::Fill && D.Ink == TMemoInk::Highlight) {
            ++Highlights;
            EXPECT_EQ(D.Top, TMemoLines::TopMargin);
        }
    EXPECT_EQ(Highlights, 2) << "the run and the break after it";
}

TEST_F(MemoHostTest, PaintsOnlyTheRowsInTheArea) {
    Host.SetText(Words(20));
    TFakePainter Painter;
    Host.Paint(Painter, {0, TMemoLines::TopMargin + 1, Site.Size.X, 2}, false);
    ASSERT_EQ(Painter.Count(TDrawn::Run), 2);
    EXPECT_EQ(Painter.Drawn[1].Chars, "cccc dddd ");
}

struct MenuCase {
    const char* Name;
    const char* Text;
    TMemoPos Start, Length;
    bool Copy, SelectAll;
};

class MemoHostMenu : public MemoHostTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MemoHostMenu, OffersCopyForASelectionAndSelectAllWhileSomethingIsLeft) {
    Host.SetText(GetParam().Text);
    Host.Select(GetParam().Start, GetParam().Length);
    const TMemoMenu Menu = Host.MenuState();
    EXPECT_EQ(Menu.Copy, GetParam().Copy);
    EXPECT_EQ(Menu.SelectAll, GetParam().SelectAll);
}

// For the empty text both are false: nothing is selected, and nothing is left to select either.
INSTANTIATE_TEST_SUITE_P(Selections, MemoHostMenu,
                         testing::Values(MenuCase{"Empty", "", 0, 0, false, false},
                                         MenuCase{"NothingSelected", "some text", 3, 0, false,
                                                  true},
                                         MenuCase{"APart", "some text", 2, 4, true, true},
                                         MenuCase{"All", "some text", 0, 9, true, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(MemoHostTest, HandsOutThePartSelectedSharingTheText) {
    const String Text(Words(20));
    Host.SetText(Text);
    EXPECT_TRUE(Host.SelText().IsEmpty());
    Host.Select(5, 4);
    EXPECT_EQ(Host.SelText().View(), "bbbb");
    EXPECT_EQ(Host.SelText().Data(), Text.Data() + 5);
    Host.SelectAll();
    EXPECT_EQ(Host.SelText().Data(), Text.Data());
}

TEST(MemoShownChar, ShowsControlCharactersAsSpaces) {
    for (char16_t C = 0; C < 0x100; ++C) {
        // The C0 codes below 0x20, delete at 0x7f and the C1 codes from 0x80 to 0x9f. The no-break
        // space at 0xa0 is left as it is.
        const bool Control = C < 0x20 || (C >= 0x7f && C < 0xa0);
        EXPECT_EQ(MemoShownChar(C), Control ? u' ' : C) << int(C);
    }
    EXPECT_EQ(MemoShownChar(u'\u20ac'), u'\u20ac'); // the euro sign of the ANSI code page
}

} // namespace
