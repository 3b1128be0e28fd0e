#include "DesktopTest.h"
#include "SameText.h"

#include "FillText.h"
#include "SourceText.h"

#include <cstdint>
#include <iterator>
#include <sstream>

namespace {

std::string Expected(std::int32_t Amount) {
    return GenerateFillText(SourceText, Amount).ToStdString();
}

} // namespace

class Generate : public DesktopTest {};

TEST_F(Generate, EnterRightAfterStartCopiesTheSelectedPreset) {
    const std::string Text = ClipboardAfter([&] { Key({"Return"}); });
    EXPECT_EQ(Text.size(), 500u);
    EXPECT_TRUE(SameText(Text, Expected(500)));
}

TEST_F(Generate, AltGWorksFromAnyControl) {
    // The focus is in the text display, away from the button.
    Click({200, 240});
    const std::string Text = ClipboardAfter([&] { Key({"alt+g"}); });
    EXPECT_TRUE(SameText(Text, Expected(500)));
}

struct PresetCase {
    int Index;
    std::int32_t Amount;
};

void PrintTo(const PresetCase& Case, std::ostream* Out) {
    *Out << Case.Amount;
}

class Presets : public DesktopTest, public testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, ClickedPresetThenButtonCopiesThatManyCharacters) {
    Click(At::Preset(GetParam().Index));
    const std::string Text = ClipboardAfter([&] { Click(At::Generate); });
    EXPECT_TRUE(SameText(Text, Expected(GetParam().Amount)));
}

INSTANTIATE_TEST_SUITE_P(Desktop, Presets,
                         testing::Values(PresetCase{0, 100}, PresetCase{1, 500},
                                         PresetCase{2, 5000}, PresetCase{3, 10000},
                                         PresetCase{4, 50000}),
                         [](const testing::TestParamInfo<PresetCase>& Info) {
                             return "Preset" + std::to_string(Info.param.Amount);
                         });

TEST_P(Presets, AClickInTheEmptyEndOfItsCellSelectsIt) {
    Click(At::PresetCellEnd(GetParam().Index));
    const std::string Text = ClipboardAfter([&] { Click(At::Generate); });
    EXPECT_TRUE(SameText(Text, Expected(GetParam().Amount)));
}

// The arrow keys go through the presets in their order, round the ends, and select.
struct ArrowCase {
    const char* Name;
    int From;
    const char* Key;
    std::int32_t Amount;
};

void PrintTo(const ArrowCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class PresetArrows : public DesktopTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(PresetArrows, SelectTheNextOrPreviousPreset) {
    Click(At::Preset(GetParam().From));
    Key({GetParam().Key});
    const std::string Text = ClipboardAfter([&] { Key({"alt+g"}); });
    EXPECT_TRUE(SameText(Text, Expected(GetParam().Amount)));
}

INSTANTIATE_TEST_SUITE_P(Desktop, PresetArrows,
                         testing::Values(ArrowCase{"DownAtTheColumnsFoot", 2, "Down", 10000},
                                         ArrowCase{"UpAtTheColumnsHead", 3, "Up", 5000},
                                         ArrowCase{"RightGoesToTheNext", 2, "Right", 10000},
                                         ArrowCase{"DownFromTheLastWraps", 4, "Down", 100},
                                         ArrowCase{"LeftFromTheFirstWraps", 0, "Left", 50000}),
                         [](const testing::TestParamInfo<ArrowCase>& Info) {
                             return std::string(Info.param.Name);
                         });

class TypedAmounts : public DesktopTest, public testing::WithParamInterface<std::int32_t> {};

TEST_P(TypedAmounts, TypedAmountThenAltGCopiesThatManyCharacters) {
    Click(At::Amount);
    Key({"ctrl+a"});
    Type(std::to_string(GetParam()));
    const std::string Text = ClipboardAfter([&] { Key({"alt+g"}); });
    EXPECT_EQ(Text.size(), static_cast<std::size_t>(GetParam()));
    EXPECT_TRUE(SameText(Text, Expected(GetParam())));
}

// Around the source text's length of 19,303, and one past 100,000 that takes three
// rounds of the text and more than one piece of a clipboard transfer.
INSTANTIATE_TEST_SUITE_P(Desktop, TypedAmounts, testing::Values(1, 2, 19302, 19303, 19304, 123456),
                         [](const testing::TestParamInfo<std::int32_t>& Info) {
                             return "Amount" + std::to_string(Info.param);
                         });

// What the spin edit makes of a user's typing, pasting and arrow keys. Its text is read
// back the way a user would take it: select all, copy.
struct SpinCase {
    const char* Name;
    enum { Typed, Pasted, Keys } How;
    const char* Input;
    const char* Shown;
    // The amount Generate then uses, or -1 where it reads as 0 and leaves nothing to copy.
    std::int32_t Amount;
};

void PrintTo(const SpinCase& Case, std::ostream* Out) {
    *Out << '"' << Case.Input << '"';
}

class SpinEdit : public DesktopTest, public testing::WithParamInterface<SpinCase> {};

TEST_P(SpinEdit, ShowsAndUses) {
    const SpinCase& Case = GetParam();
    if (Case.How == SpinCase::Pasted)
        OfferClipboard(Case.Input);
    Click(At::Amount);
    std::string Shown;
    switch (Case.How) {
    case SpinCase::Typed:
        Key({"ctrl+a"});
        Type(Case.Input);
        Shown = ClipboardAfter([&] { Key({"ctrl+a", "ctrl+c"}); });
        break;
    case SpinCase::Pasted:
        // The offered text stays on the clipboard until the copy that reads the field.
        Shown = ClipboardAfter([&] { Key({"ctrl+a", "ctrl+v", "ctrl+a", "ctrl+c"}); });
        break;
    case SpinCase::Keys: {
        std::istringstream Sequence(Case.Input);
        Key({std::istream_iterator<std::string>(Sequence), std::istream_iterator<std::string>()});
        Shown = ClipboardAfter([&] { Key({"ctrl+a", "ctrl+c"}); });
        break;
    }
    }
    EXPECT_EQ(Shown, Case.Shown);
    if (Case.Amount >= 0) {
        const std::string Text = ClipboardAfter([&] { Key({"alt+g"}); });
        EXPECT_TRUE(SameText(Text, Expected(Case.Amount)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, SpinEdit,
    testing::Values(
        SpinCase{"NegativeBecomesZero", SpinCase::Typed, "-7", "0", -1},
        SpinCase{"LoneMinusStays", SpinCase::Typed, "-", "-", -1},
        SpinCase{"LettersRefused", SpinCase::Typed, "12abc3", "123", 123},
        SpinCase{"BlankRefused", SpinCase::Typed, "4 2", "42", 42},
        SpinCase{"PastedDollarHex", SpinCase::Pasted, "$1F", "$1F", 31},
        SpinCase{"PastedZeroXHex", SpinCase::Pasted, "0x1f", "0x1f", 31},
        SpinCase{"PastedTrailingBlankReadsAsZero", SpinCase::Pasted, "12 ", "12 ", -1},
        SpinCase{"UpStepsByOne", SpinCase::Keys, "Up", "501", 501},
        SpinCase{"DownStepsByOne", SpinCase::Keys, "Down", "499", 499},
        SpinCase{"AltLettersTypeNothing", SpinCase::Keys, "End alt+a alt+b alt+z", "500", 500},
        SpinCase{"DeleteDeletes", SpinCase::Keys, "Home Right Delete", "50", 50},
        SpinCase{"KeypadDeleteDeletes", SpinCase::Keys, "Home Right KP_Delete", "50", 50},
        SpinCase{"BackSpaceDeletes", SpinCase::Keys, "End BackSpace", "50", 50},
        SpinCase{"HomeAndEnd", SpinCase::Keys, "Home 1 End 2", "15002", 15002},
        SpinCase{"ShiftArrowsSelect", SpinCase::Keys, "End shift+Left shift+Left Delete", "5", 5},
        SpinCase{"ShiftHomeSelects", SpinCase::Keys, "End Left shift+Home 7", "70", 70},
        SpinCase{"ShiftEndSelects", SpinCase::Keys, "Home Right shift+End 3", "53", 53}),
    [](const testing::TestParamInfo<SpinCase>& Info) { return std::string(Info.param.Name); });
