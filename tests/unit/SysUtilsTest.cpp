/*
 * Checks the text-to-integer conversion and the text an error box shows. A table of texts goes
 * through TryStrToInt, which reports failure by its result, while StrToInt is checked for the
 * exception it raises. A second table pins down when ErrorBoxText adds a period.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ConversionCase {
    const char* Text;
    std::optional<std::int32_t> Value; // nullopt: does not convert
};

class StrToIntConversion : public testing::TestWithParam<ConversionCase> {};

// The variable starts at 12345, a value no case converts to, so a failed conversion that wrote
// anything to it would show.
TEST_P(StrToIntConversion, FollowsTheRunTimeLibraryRule) {
    const auto [Text, Want] = GetParam();
    std::int32_t Value = 12345;
    const bool Converted = TryStrToInt(Text, Value);
    EXPECT_EQ(Converted, Want.has_value());
    if (Want) {
        EXPECT_EQ(Value, *Want);
    } else {
        EXPECT_EQ(Value, 12345) << "a failed conversion must leave the value alone";
    }
}

// Leading blanks are skipped but a tab or a trailing blank is refused, and at most one sign may
// come before the prefix. Hexadecimal gets no wrap-around: $80000000 is 2147483648, one above the
// largest value, and fails. The smallest value is written as -2147483647 - 1 because 2147483648
// alone does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntConversion,
    testing::Values(ConversionCase{"0", 0}, ConversionCase{"500", 500}, ConversionCase{"007", 7},
                    ConversionCase{"+9", 9}, ConversionCase{"-7", -7}, ConversionCase{"   42", 42},
                    ConversionCase{"$1F", 31}, ConversionCase{"$1f", 31}, ConversionCase{"x10", 16},
                    ConversionCase{"X10", 16}, ConversionCase{"0x10", 16},
                    ConversionCase{"0X7fffffff", 2147483647}, ConversionCase{"-$10", -16},
                    ConversionCase{" -0x1", -1}, ConversionCase{"2147483647", 2147483647},
                    ConversionCase{"-2147483648", -2147483647 - 1},
                    ConversionCase{"2147483648", std::nullopt},
                    ConversionCase{"-2147483649", std::nullopt},
                    ConversionCase{"99999999999999999999", std::nullopt},
                    ConversionCase{"$80000000", std::nullopt}, ConversionCase{"", std::nullopt},
                    ConversionCase{"-", std::nullopt}, ConversionCase{"+", std::nullopt},
                    ConversionCase{"$", std::nullopt}, ConversionCase{"0x", std::nullopt},
                    ConversionCase{"abc", std::nullopt}, ConversionCase{"12 ", std::nullopt},
                    ConversionCase{"1.5", std::nullopt}, ConversionCase{"+-1", std::nullopt},
                    ConversionCase{"1F", std::nullopt}, ConversionCase{"\t1", std::nullopt},
                    ConversionCase{"1e3", std::nullopt}));

TEST(StrToIntTest, RaisesOnBadText) {
    EXPECT_EQ(StrToInt("50000"), 50000);
    try {
        StrToInt("5x");
        // Reached only if the call above returned without raising.
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "'5x' is not a valid integer value");
    }
}

struct BoxCase {
    const char* Message;
    const char* Shown;
};

// The last character decides: a period is added only if its code is above 46, the period's own. A
// slash (47) or a colon (58) gets one; a dash (45), a comma (44) or a blank (32) does not. An
// empty message stays empty.
TEST(ErrorBoxTextTest, AddsAPeriodOnlyAfterCharactersThatSortAfterIt) {
    const BoxCase Cases[] = {
        {"Out of memory", "Out of memory."},
        {"Done.", "Done."},
        {"", ""},
        {"Trailing space ", "Trailing space "},
        {"Ends in 7", "Ends in 7."},
        {"Dash-", "Dash-"},
        {"Slash/", "Slash/."},
        {"Comma,", "Comma,"},
        {"Quote'", "Quote'"},
        {"Bang!", "Bang!"},
        {"Colon:", "Colon:."},
        {"What?", "What?."},
    };
    for (const auto& [Message, Shown] : Cases)
        EXPECT_EQ(ErrorBoxText(Message), Shown) << Message;
}

} // namespace
