#pragma once

// What X clients read off the program's window, checked the same way for the Linux and the
// Windows program.

#include "DesktopSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// A property's comma-separated numbers, as xprop prints them.
inline std::vector<unsigned long> Numbers(const std::string& List) {
    std::vector<unsigned long> Result;
    std::istringstream In(List);
    for (std::string Item; std::getline(In, Item, ',');)
        Result.push_back(std::stoul(Item, nullptr, 0));
    return Result;
}

// _NET_WM_ICON of the session's window: width, height and pixels of each size in turn.
inline std::vector<unsigned long> IconValues(const DesktopSession& Session) {
    const std::string Report = Session.Tool(
        {"xprop", "-id", Session.Window(), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
    return Numbers(Report.substr(std::min(Report.find('=') + 1, Report.size())));
}

// The sizes of the icons in Values, smallest first, each checked to be the program's page:
// square, opaque in the middle and clear in the corners.
inline std::vector<unsigned long> PageIconSizes(const std::vector<unsigned long>& Values) {
    std::vector<unsigned long> Sizes;
    for (std::size_t At = 0; At + 2 <= Values.size(); At += 2 + Values[At] * Values[At + 1]) {
        const unsigned long Width = Values[At], Height = Values[At + 1];
        if (Width != Height || At + 2 + Width * Height > Values.size()) {
            ADD_FAILURE() << "an icon of " << Width << " x " << Height << " in "
                          << Values.size() - At << " values";
            break;
        }
        Sizes.push_back(Width);
        const auto Pixel = [&](unsigned long X, unsigned long Y) {
            return Values[At + 2 + Y * Width + X];
        };
        EXPECT_EQ(Pixel(Width / 2, Height / 2) >> 24, 255u) << Width;
        EXPECT_EQ(Pixel(0, 0) >> 24, 0u) << Width;
    }
    std::sort(Sizes.begin(), Sizes.end());
    return Sizes;
}

// A dialog frame as the window manager is told it: the motif hints give neither minimizing
// nor maximizing, and the window manager allows no maximizing but closing. (Openbox lists
// _NET_WM_ACTION_MINIMIZE for every normal window, whatever the hints say: it takes only
// moving and resizing from them.)
inline void ExpectNeitherMinimizeNorMaximize(const DesktopSession& Session) {
    // Flags, functions, decorations, ...
    constexpr unsigned long FunctionsGiven = 1, FuncAll = 1, FuncMinimize = 8, FuncMaximize = 16,
                            DecorAll = 1, DecorMinimize = 32, DecorMaximize = 64;
    const auto Motif = Numbers(Session.Property("_MOTIF_WM_HINTS"));
    ASSERT_GE(Motif.size(), 3u);
    ASSERT_TRUE(Motif[0] & FunctionsGiven);
    EXPECT_FALSE(Motif[1] & (FuncAll | FuncMinimize | FuncMaximize)) << Motif[1];
    EXPECT_FALSE(Motif[2] & (DecorAll | DecorMinimize | DecorMaximize)) << Motif[2];

    const std::string Allowed = Session.Property("_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(Allowed.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << Allowed;
    EXPECT_NE(Allowed.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << Allowed;
}
