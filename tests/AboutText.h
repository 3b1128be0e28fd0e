#pragma once

// The about view's text (Memo1), as the window tests of every widget set check it.

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace About {

inline constexpr std::string_view Lines[] = {
    "Lorem Filler is just a very small program to produce some well known ",
    "lorem ipsum text. ",
    "",
    "Select how many characters (=bytes) you want and press 'Generate...\". ",
    "The characters will also be copied to the Windows Clipboard and are ready ",
    "to be pasted to your destination.",
    "",
    "", // the credit line: its wording is ours, so only that there is one is checked
    "",
    "Version 1.0.0.0 / June 20th, 2008",
    "",
};
inline constexpr std::size_t CreditLine = 7;

// Whether Text is these lines, each ended by a line break.
inline testing::AssertionResult IsTheText(std::string_view Text) {
    for (std::size_t I = 0; I < std::size(Lines); ++I) {
        const std::size_t End = Text.find('\n');
        if (End == std::string_view::npos)
            return testing::AssertionFailure() << "line " << I + 1 << " is missing";
        const std::string_view Line = Text.substr(0, End);
        if (I == CreditLine ? Line.empty() : Line != Lines[I])
            return testing::AssertionFailure() << "line " << I + 1 << " is \"" << Line << '"';
        Text.remove_prefix(End + 1);
    }
    if (!Text.empty())
        return testing::AssertionFailure() << "more follows the last line: \"" << Text << '"';
    return testing::AssertionSuccess();
}

} // namespace About
