// A window of a Windows program under Wine, as the X server and openbox see it.
#include "WineDesktopTest.h"

namespace {

constexpr int ClientWidth = 408, ClientHeight = 378;

} // namespace

// clipboard_offer's window: a dialog frame around a client area of 408 x 378, centred on the
// screen, captioned "Clipboard Offer".
class WineWindow : public WineDesktopTest {
protected:
    void SetUp() override {
        WineDesktopTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            StartWindowsProgram(WindowsProgram("tests/win32/clipboard_offer.exe"), {"show", "500"},
                                "Clipboard Offer");
    }
};

TEST_F(WineWindow, ShownWithItsCaptionAndClientSizeInOpenboxsFrame) {
    EXPECT_EQ(Property("WM_NAME"), "\"Clipboard Offer\"");
    EXPECT_EQ(Property("_NET_WM_NAME"), "\"Clipboard Offer\"");
    EXPECT_TRUE(Viewable());
    const Rect Client = ClientRect();
    EXPECT_EQ(Client.Width, ClientWidth);
    EXPECT_EQ(Client.Height, ClientHeight);
    // Across the screen both frames are even, so the client area is centred exactly where
    // Windows put it; up and down Windows' caption and openbox's title bar differ.
    EXPECT_EQ(Client.X, (ScreenRect().Width - ClientWidth) / 2);
    const auto Frame = FrameExtents();
    EXPECT_GT(Frame[2], Frame[0]) << "no title bar from openbox";
}

class WineWindowClick : public WineWindow, public testing::WithParamInterface<Point> {};

void PrintTo(const Point& P, std::ostream* Out) {
    *Out << P.X << "," << P.Y;
}

// X's coordinates in the window are the program's client coordinates, up to its edges.
TEST_P(WineWindowClick, LandsAtTheSameClientPoint) {
    Click(GetParam());
    // Its lines end in CR LF, as a Windows program's text output does.
    const std::string Report =
        "click " + std::to_string(GetParam().X) + " " + std::to_string(GetParam().Y) + "\r\n";
    EXPECT_TRUE(WaitUntil([&] { return Contains(ProgramOutput(), Report); }));
}

INSTANTIATE_TEST_SUITE_P(Points, WineWindowClick,
                         testing::Values(Point{0, 0}, Point{ClientWidth / 2, ClientHeight / 2},
                                         Point{ClientWidth - 1, ClientHeight - 1}),
                         [](const testing::TestParamInfo<Point>& Info) {
                             return "At" + std::to_string(Info.param.X) + "x" +
                                    std::to_string(Info.param.Y);
                         });
