#include "WindowTest.h"

#include <QIcon>
#include <QImage>

namespace {

using ApplicationInfoTest = MainWindowTest;

TEST_F(ApplicationInfoTest, ReportsItsVersionAndDesktopEntry) {
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.0.0.0");
    // The window manager and the task bar match the window to the installed entry.
    EXPECT_EQ(QGuiApplication::desktopFileName(), LOREM_APP_ID);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Lorem Filler");
}

TEST_F(ApplicationInfoTest, WindowShowsTheProgramsIcon) {
    const QIcon Icon = W(Form)->windowIcon();
    ASSERT_FALSE(Icon.isNull());
    // Drawn from the SVG at any size the title bar or the task bar asks for.
    for (int Size : {16, 32, 48, 256}) {
        const QImage Image = Icon.pixmap(QSize(Size, Size)).toImage();
        ASSERT_EQ(Image.size(), QSize(Size, Size)) << Size;
        // The page is opaque in the middle and the corners are clear.
        EXPECT_EQ(qAlpha(Image.pixel(Size / 2, Size / 2)), 255) << Size;
        EXPECT_EQ(qAlpha(Image.pixel(0, 0)), 0) << Size;
    }
}

} // namespace
