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
    const QIcon Icon = Form->Handle()->windowIcon();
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

// What window managers are handed comes drawn ahead, at the sizes Qt hands them of a
// drawing: the drawing's own pixels, as the SVG gives them at that size.
TEST_F(ApplicationInfoTest, IconSizesForWindowManagersAreTheDrawingsPixels) {
    const QIcon Icon = Form->Handle()->windowIcon();
    const QIcon Drawing(QStringLiteral(":/icons/" LOREM_APP_ID ".svg"));
    const QList<QSize> Sizes = Icon.availableSizes();
    ASSERT_EQ(Sizes, (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
    for (const QSize& Size : Sizes) {
        const QImage Shown = Icon.pixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage Drawn = Drawing.pixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(Shown.size(), Size);
        ASSERT_EQ(Drawn.size(), Size);
        int Worst = 0;
        for (int Y = 0; Y < Size.height(); ++Y)
            for (int X = 0; X < Size.width(); ++X) {
                const QRgb A = Shown.pixel(X, Y), B = Drawn.pixel(X, Y);
                for (int Shift : {0, 8, 16, 24})
                    Worst = std::max(Worst,
                                     std::abs(int((A >> Shift) & 0xff) - int((B >> Shift) & 0xff)));
            }
        EXPECT_LE(Worst, 2) << Size.width();
    }
}

} // namespace
