// What the front end decides for its controls, seen through the widget set it tells.

#include "ExtCtrls.h"
#include "Forms.h"
#include "RecordingWidgetSet.h"
#include "Spin.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct CaptionName {
    const char* Caption;
    // Empty where the name is to come from the caption.
    const char* AccessibleName; // what the control gives itself
    const char* Expected;
};

class AccessibleNames : public testing::TestWithParam<CaptionName> {};

TEST_P(AccessibleNames, ComeFromTheCaptionUnlessGiven) {
    const auto [Caption, Given, Expected] = GetParam();
    TButton Button(nullptr);
    // Set before the caption, so the "!" case also shows that a later caption does not replace a
    // given name.
    Button.SetAccessibleName(Given);
    Button.SetCaption(Caption);
    EXPECT_EQ(Recorded(&Button).AccessibleName, Expected);
    // The widget set receives the caption with its ampersands; only the accessible name has them
    // resolved.
    EXPECT_EQ(Recorded(&Button).Caption, Caption);
}

struct AccessKeyRow {
    const char* Caption;
    // 0 where no character is marked.
    char32_t Key;
    const char* Shown;
};

// One reading of the ampersands for the name, the access key and the widget sets.
TEST(AccessKeyTest, TheFirstMarkedCharacterUpperCase) {
    // Read from the left, a double ampersand is a literal one and a single one marks the next
    // character. "&&&Q" is therefore a literal ampersand and a marked Q. In "&A&B" the first mark
    // wins, but both ampersands disappear, as does one at the very end.
    const AccessKeyRow Cases[] = {
        {"&Exit", U'E', "Exit"},
        {"&generate", U'G', "generate"},
        {"Save && &Quit", U'Q', "Save & Quit"},
        {"&&&Q", U'Q', "&Q"},
        {"a&&b", 0, "a&b"},
        {"&A&B", U'A', "AB"},
        {"Trailing&", 0, "Trailing"},
        {"&1", U'1', "1"},
        {"", 0, ""},
        {"No key", 0, "No key"},
    };
    for (const auto& [Caption, Key, Shown] : Cases) {
        SCOPED_TRACE(Caption);
        const TAccessKeyCaption Parsed = ParseAccessKey(Caption);
        EXPECT_EQ(Parsed.Key, Key);
        EXPECT_EQ(Parsed.Text, Shown);
    }
    EXPECT_EQ(AccessKeyCase(U'e'), U'E');
    EXPECT_EQ(AccessKeyCase(U'E'), U'E');
}

INSTANTIATE_TEST_SUITE_P(Captions, AccessibleNames,
                         testing::Values(CaptionName{"&Exit", "", "Exit"},
                                         CaptionName{"Save && &Quit", "", "Save & Quit"},
                                         CaptionName{"Trailing&", "", "Trailing"},
                                         CaptionName{"", "", ""},
                                         CaptionName{"!", "About", "About"}));

// A panel that lays out its children, with a border and a bevel of one pixel.
struct AlignCase {
    TAlign Align;
    TRect Expected;
};

TEST(AlignTest, AlignedChildrenShareTheRoomInsideBorderAndBevel) {
    // Border 5 and bevel 1 leave 188 x 88 at (6, 6). Top and bottom take 10 each over the full
    // width, the lower one at 94 - 10 = 84. Left and right get the height between them, 84 - 16 =
    // 68, with the right one at 194 - 20 = 174. The client child fills 174 - 26 = 148 across.
    const AlignCase Cases[] = {
        {alTop, {6, 6, 188, 10}},     {alBottom, {6, 84, 188, 10}},  {alLeft, {6, 16, 20, 68}},
        {alRight, {174, 16, 20, 68}}, {alClient, {26, 16, 148, 68}}, {alNone, {1, 2, 20, 10}},
    };
    // Declared before Children, so the children are destroyed before their parent.
    TPanel Panel(nullptr);
    Panel.SetBounds(0, 0, 200, 100);
    Panel.SetBorderWidth(5);
    std::vector<std::unique_ptr<TPanel>> Children;
    for (const auto& Case : Cases) {
        auto& Child = *Children.emplace_back(std::make_unique<TPanel>(nullptr));
        // The same bounds for all: what an alignment does not decide, such as the height of 10 at
        // the top, must survive from here.
        Child.SetBounds(1, 2, 20, 10);
        Child.SetAlign(Case.Align);
        Child.SetParent(&Panel);
    }
    // Checked only after all children are in, because each one added changes the room of the
    // others.
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Recorded(Children[I].get()).Bounds, Cases[I].Expected);
        EXPECT_EQ(Recorded(Children[I].get()).Parent, &Recorded(&Panel));
    }
    // A hidden child gives its room to the others.
    Children[0]->Hide();
    EXPECT_FALSE(Recorded(Children[0].get()).Visible);
    // Without the top child the room starts at 6 again, so the height is 84 - 6 = 78.
    EXPECT_EQ(Recorded(Children[4].get()).Bounds, (TRect{26, 6, 148, 78}));
}

TEST(ScreenTest, OneCursorForTheApplication) {
    // The recording outlives a single test, so cursors set by earlier ones have to go first.
    Recording().Cursors.clear();
    Screen->SetCursor(crHourGlass);
    // The repeated cursor must not reach the widget set, which is why the list below has it once.
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(Recording().Cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
}

// The spin edit's text read as its value: a text that does not convert reads as MinValue.
struct ReadCase {
    const char* Text;
    std::int32_t MinValue;
    std::int32_t Value;
};

TEST(SpinEditTest, ReadsItsTextByTheConversionRule) {
    // Dollar and 0x introduce hexadecimal, so $1F is 16 + 15 = 31. Blanks are accepted in front
    // but not behind. "-7" stays -7 although MinValue is 0: MinValue stands in only for a text
    // that does not convert.
    const ReadCase Cases[] = {
        {"500", 0, 500}, {"$1F", 0, 31}, {"  0x10", 0, 16}, {"12 ", 0, 0}, {"-", 0, 0},
        {"1.5", 0, 0},   {"", 7, 7},     {"abc", -3, -3},   {"-7", 0, -7}, {"007", 0, 7},
    };
    TSpinEdit Spin(nullptr);
    for (const auto& [Text, MinValue, Value] : Cases) {
        SCOPED_TRACE(Text);
        // One control serves all cases, so the limit of the previous case is replaced before the
        // new text is read.
        Spin.SetMinValue(MinValue);
        Recorded(&Spin).Paste(Text);
        EXPECT_EQ(Spin.Value(), Value);
        EXPECT_EQ(Recorded(&Spin).AccessibleValue, Value);
    }
}

TEST(SpinEditTest, EqualLimitsAreNoLimits) {
    TSpinEdit Spin(nullptr);
    // With both limits untouched, -5 is kept and the accessible range is that of the whole type.
    Spin.SetValue(-5);
    EXPECT_EQ(Recorded(&Spin).Text, "-5");
    EXPECT_EQ(Recorded(&Spin).AccessibleMin, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Recorded(&Spin).AccessibleMax, std::numeric_limits<std::int32_t>::max());
    // From here the limits differ, and SetValue moves a value to the nearer one: -5 becomes 1 and
    // 50 becomes 9.
    Spin.SetMinValue(1);
    Spin.SetMaxValue(9);
    Spin.SetValue(-5);
    EXPECT_EQ(Recorded(&Spin).Text, "1");
    Spin.SetValue(50);
    EXPECT_EQ(Recorded(&Spin).Text, "9");
    EXPECT_EQ(Recorded(&Spin).AccessibleMin, 1);
    EXPECT_EQ(Recorded(&Spin).AccessibleMax, 9);
}

struct StepCase {
    const char* Text;
    int Steps;
    const char* After;
};

TEST(SpinEditTest, StepsWithPlainWrappingArithmetic) {
    // Past either end of std::int32_t the value comes out at the other. "abc" reads as 0, so two
    // steps give 2, and that is still a single change.
    const StepCase Cases[] = {
        {"41", 1, "42"},
        {"0", -1, "-1"},
        {"2147483647", 1, "-2147483648"},
        {"-2147483648", -1, "2147483647"},
        {"abc", 2, "2"},
    };
    TSpinEdit Spin(nullptr);
    int Changes = 0;
    Spin.OnChange = [&](TObject*) { ++Changes; };
    for (const auto& [Text, Steps, After] : Cases) {
        SCOPED_TRACE(Text);
        Recorded(&Spin).Paste(Text);
        // Reset after the paste, so that only the step is counted.
        Changes = 0;
        Recorded(&Spin).Step(Steps);
        EXPECT_EQ(Recorded(&Spin).Text, After);
        EXPECT_EQ(Changes, 1);
    }
}

struct TypingCase {
    std::u32string_view Typed;
    bool Refused;
};

TEST(SpinEditTest, TypingTakesDigitsSignsAndTheSeparatorOnly) {
    // One refused character refuses the whole input, as in "12a". Typing is stricter than reading:
    // $ and x are refused here although a pasted $1F or 0x10 converts. The point is refused
    // because the separator is a comma in this test. U+009F is the last control character and
    // U+00A0 already an ordinary one. The split literals keep the digit or letter that follows
    // from being read as part of the hexadecimal escape.
    const TypingCase Cases[] = {
        {U"7", false},
        {U"+", false},
        {U"-", false},
        {U",", false},
        {U"\x7f", false},
        {U"\b", false},
        {U"a", true},
        {U" ", true},
        {U"\r", false},
        {U"$", true},
        {U"x", true},
        {U".", true},
        {U"\u00e9", true},
        {U"12a", true},
        {U"42", false},
        // Control characters are editing keys, whichever widget set hands them on.
        {U"\t", false},
        {U"\x1b", false},
        {U"\x85", false},
        {U"\x9f", false},
        {U"\u00a0", true},
        {U"\x7f"
         U"7",
         false},
        {U"7\x7f"
         U"a",
         true},
        {U"", false},
    };
    TSpinEdit Spin(nullptr);
    Recording().Separator = U",";
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(testing::Message() << "case " << I);
        // Each case starts from an empty field.
        Recorded(&Spin).Paste("");
        EXPECT_EQ(Recorded(&Spin).Type(Cases[I].Typed), !Cases[I].Refused);
    }
    // The recording is shared with other tests. EXPECT does not leave the test on a failure, so
    // this line is still reached.
    Recording().Separator = U".";
}

struct RadioStepCase {
    int From;
    int Steps;
    int To;
};

// A group of five items, one column, as a form holds it.
class RadioGroupTest : public testing::Test {
protected:
    void SetUp() override {
        Group.SetParent(&Panel);
        Group.SetItems({"a", "b", "c", "d", "e"});
        Group.OnClick = [this](TObject*) { ++Clicks; };
    }
    // Before Group, so that the parent is destroyed after its child.
    TPanel Panel{nullptr};
    TRadioGroup Group{nullptr};
    int Clicks = 0;
};

TEST_F(RadioGroupTest, ArrowKeysStepThroughTheItemsRoundTheEnds) {
    // The target is From + Steps modulo the five items: 0 + 6 gives 1, and 2 - 7 = -5 gives 0. No
    // case ends where it began, so each one expects a click.
    const RadioStepCase Cases[] = {
        {1, 1, 2}, {2, 1, 3}, {3, -1, 2}, {4, 1, 0}, {0, -1, 4}, {1, -1, 0}, {0, 6, 1}, {2, -7, 0},
    };
    for (const auto& [From, Steps, To] : Cases) {
        SCOPED_TRACE(testing::Message() << From << " by " << Steps);
        Group.SetItemIndex(From);
        // Setting the start index can itself click, so the count begins after it.
        Clicks = 0;
        Recorded(&Group).StepItem(From, Steps);
        EXPECT_EQ(Group.ItemIndex(), To);
        EXPECT_EQ(Recorded(&Group).ItemIndex, To);
        EXPECT_EQ(Recorded(&Group).TabItem, To);
        EXPECT_EQ(TRecordedControl::Focused(), &Recorded(&Group));
        EXPECT_EQ(Clicks, 1);
    }
    // A step of zero stays on the item it is given.
    EXPECT_EQ(Group.StepItem(3, 0), 3);
}

TEST_F(RadioGroupTest, OnlyAMoveToAnotherItemIsAChange) {
    Recorded(&Group).Choose(2);
    EXPECT_EQ(Group.ItemIndex(), 2);
    EXPECT_EQ(Clicks, 1);
    Recorded(&Group).Choose(2);
    EXPECT_EQ(Clicks, 1);
    // The program's own moves are changes too, and setting the selected item again is none.
    Group.SetItemIndex(4);
    EXPECT_EQ(Recorded(&Group).ItemIndex, 4);
    EXPECT_EQ(Clicks, 2);
    Group.SetItemIndex(4);
    EXPECT_EQ(Clicks, 2);
    // Clearing the selection moves the index but is not reported as a click.
    Group.SetItemIndex(-1);
    EXPECT_EQ(Recorded(&Group).ItemIndex, -1);
    EXPECT_EQ(Clicks, 2);
    // A step within one item (a group of one) is no change either.
    Group.SetItems({"only"});
    Group.SetItemIndex(0);
    Clicks = 0;
    // With one item the step wraps round to the same index, 0 + 1 modulo 1.
    Recorded(&Group).StepItem(0, 1);
    EXPECT_EQ(Group.ItemIndex(), 0);
    EXPECT_EQ(Clicks, 0);
}

// Tab enters the group at its selected item, the first one when none is selected.
TEST_F(RadioGroupTest, TabEntersAtTheSelectedItem) {
    // Nothing is selected yet, and still the first item can be reached by Tab.
    EXPECT_EQ(Recorded(&Group).TabItem, 0);
    EXPECT_TRUE(Group.TabStop());
    Group.SetItemIndex(3);
    EXPECT_EQ(Recorded(&Group).TabItem, 3);
    Recorded(&Group).Choose(1);
    EXPECT_EQ(Recorded(&Group).TabItem, 1);
    Group.SetItemIndex(-1);
    EXPECT_EQ(Recorded(&Group).TabItem, 0);
    // An empty group has no item to enter: it is no tab stop, and a step gives -1 instead of
    // wrapping round a count of zero.
    Group.SetItems({});
    EXPECT_EQ(Recorded(&Group).TabItem, -1);
    EXPECT_FALSE(Group.TabStop());
    EXPECT_EQ(Group.StepItem(0, 1), -1);
}

} // namespace
