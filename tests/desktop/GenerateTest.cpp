/*
 * Drives the program's window with simulated clicks and keys, then compares the text that reaches
 * the clipboard with a freshly generated one of the wanted length. Each test first sets an amount,
 * or keeps the starting one, and triggers the generating inside ClipboardAfter, whose result is
 * what gets compared. The parameterised suites take their rows from tables, the spin edit's from a
 * shared one.
 */
#include "DesktopTest.h"
#include "SameText.h"
#include "SpinEditCases.h"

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

// No amount is chosen first, so 500 is also a check of the preset the program starts with.
TEST_F(Generate, AltGWorksFromAnyControl) {
    // The focus is in the text display, away from the button.
    Click({200, 240});
    const std::string Text = ClipboardAfter([&] { Key({"alt+g"}); });
    EXPECT_TRUE(SameText(Text, Expected(500)));
}

struct PresetCase {
    // Zero-based place in Layout::PresetCells; it must stay paired with the Amount shown in that
    // cell.
    int Index;
    std::int32_t Amount;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PresetCase.
void PrintTo(const PresetCase& Case, std::ostream* Out) {
    *Out << Case.Amount;
}

class Presets : public DesktopTest, public testing::WithParamInterface<PresetCase> {};

INSTANTIATE_TEST_SUITE_P(Desktop, Presets,
                         testing::Values(PresetCase{0, 100}, PresetCase{1, 500},
                                         PresetCase{2, 5000}, PresetCase{3, 10000},
                                         PresetCase{4, 50000}),
                         [](const testing::TestParamInfo<PresetCase>& Info) {
                             // Test names must be unique and take only letters, digits and
                             // underscores: 5000 gives "Preset5000".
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
    // The click selects the starting preset and puts the focus there, so the arrow key has a place
    // to move from.
    Click(At::Preset(GetParam().From));
    Key({GetParam().Key});
    const std::string Text = ClipboardAfter([&] { Key({"alt+g"}); });
    EXPECT_TRUE(SameText(Text, Expected(GetParam().Amount)));
}

// With three presets to a column, index 2 (5000) ends the first and index 3 (10000) heads the
// second, so Down from 2 must give 10000.
INSTANTIATE_TEST_SUITE_P(Desktop, PresetArrows,
                         testing::Values(ArrowCase{"DownAtTheColumnsFoot", 2, "Down", 10000},
                                         ArrowCase{"UpAtTheColumnsHead", 3, "Up", 5000},
                                         ArrowCase{"RightGoesToTheNext", 2, "Right", 10000},
                                         ArrowCase{"DownFromTheLastWraps", 4, "Down", 100},
                                         ArrowCase{"LeftFromTheFirstWraps", 0, "Left", 50000}),
                         [](const testing::TestParamInfo<ArrowCase>& Info) {
                             return std::string(Info.param.Name);
                         });

class SpinEdit : public DesktopTest, public testing::WithParamInterface<SpinCase> {};

TEST_P(SpinEdit, ShowsAndUses) {
    CheckSpinCase(*this, GetParam());
}

// A row added to SpinCases becomes a test here by itself; its Name must be unique and valid in a
// test name.
INSTANTIATE_TEST_SUITE_P(Desktop, SpinEdit, testing::ValuesIn(SpinCases),
                         [](const testing::TestParamInfo<SpinCase>& Info) {
                             return std::string(Info.param.Name);
                         });
