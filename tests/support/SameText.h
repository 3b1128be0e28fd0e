#pragma once

#include <gtest/gtest.h>

#include <string_view>

// Long texts are compared by length and where they part first, so that a failure stays readable.
inline testing::AssertionResult SameText(std::string_view Got, std::string_view Want) {
    if (Got == Want)
        return testing::AssertionSuccess();
    std::size_t At = 0;
    while (At < Got.size() && At < Want.size() && Got[At] == Want[At])
        ++At;
    return testing::AssertionFailure()
           << Got.size() << " characters where " << Want.size() << " were expected, "
           << "first difference at " << At << ": \"" << Got.substr(At, 40) << "\" for \""
           << Want.substr(At, 40) << "\"";
}
