/*
 * Renders the main window offline under a dark and a light application palette and checks from its
 * pixels which palette colour each part was painted with. The fixture installs the theme's palette
 * before the window's own set-up, and puts the old one back after its tear-down. Plain areas are
 * compared with one pixel exactly, while antialiased text goes through TextRole, which finds the
 * text colour that best explains the blended pixels. Both read an image taken by Render at
 * coordinates that InWindow converts from a control's own, so a click or a palette switch has to
 * come before the Render call.
 */
#include "WindowTest.h"

#include <QImage>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Every role its own colour, so that a pixel tells which role it was drawn with.
QPalette DarkPalette() {
    QPalette P;
    P.setColor(QPalette::Window, QColor(0x20, 0x22, 0x24));
    P.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    P.setColor(QPalette::Base, QColor(0x10, 0x10, 0x14));
    P.setColor(QPalette::AlternateBase, QColor(0x18, 0x18, 0x1c));
    P.setColor(QPalette::Text, QColor(0xf0, 0xd8, 0x80));
    P.setColor(QPalette::Button, QColor(0x34, 0x36, 0x3a));
    P.setColor(QPalette::ButtonText, QColor(0x90, 0xe0, 0xf0));
    P.setColor(QPalette::Highlight, QColor(0x2a, 0x6c, 0xc0));
    P.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    // setColor without a group writes all the groups, so the disabled colours have to follow the
    // general ones or they would be overwritten.
    P.setColor(QPalette::Disabled, QPalette::Text, QColor(0xc0, 0x90, 0xc0));
    P.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0xc0, 0x90));
    P.setColor(QPalette::Disabled, QPalette::Base, QColor(0x10, 0x10, 0x14));
    P.setColor(QPalette::Disabled, QPalette::Button, QColor(0x34, 0x36, 0x3a));
    return P;
}

// The text colours differ in hue and not just in brightness, because blending hides brightness: on
// white, black at half coverage gives the same grey as a mid-grey ink at full coverage.
QPalette LightPalette() {
    QPalette P;
    P.setColor(QPalette::Window, QColor(0xf2, 0xf0, 0xee));
    P.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    P.setColor(QPalette::Base, QColor(0xff, 0xff, 0xff));
    P.setColor(QPalette::AlternateBase, QColor(0xf6, 0xf6, 0xf6));
    P.setColor(QPalette::Text, QColor(0x60, 0x30, 0x00));
    P.setColor(QPalette::Button, QColor(0xe4, 0xe2, 0xde));
    P.setColor(QPalette::ButtonText, QColor(0x00, 0x30, 0x60));
    P.setColor(QPalette::Highlight, QColor(0x2a, 0x6c, 0xc0));
    P.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    P.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x40, 0x80));
    P.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x40, 0x80, 0x40));
    P.setColor(QPalette::Disabled, QPalette::Base, QColor(0xff, 0xff, 0xff));
    P.setColor(QPalette::Disabled, QPalette::Button, QColor(0xe4, 0xe2, 0xde));
    return P;
}

// Holds a function instead of a palette, so that the palette is built when a test asks for it and
// two themes can be told apart by comparing pointers.
struct Theme {
    const char* Name;
    QPalette (*Palette)();
};

// The text colour that a text in Area was drawn with, out of the palette's text roles:
// every pixel there is the background blended with it, by the glyph's coverage.
QPalette::ColorRole TextRole(const QImage& Image, const QRect& Area, const QPalette& Palette,
                             QColor Background) {
    struct Candidate {
        QPalette::ColorRole Role;
        QPalette::ColorGroup Group;
        // The largest misfit over all inked pixels; one pixel that the candidate cannot explain is
        // enough to rule it out.
        double Worst = 0;
    };
    Candidate Candidates[] = {{QPalette::WindowText, QPalette::Active},
                              {QPalette::Text, QPalette::Active},
                              {QPalette::ButtonText, QPalette::Active},
                              {QPalette::Text, QPalette::Disabled},
                              {QPalette::WindowText, QPalette::Disabled}};
    const auto Channels = [](QColor C) {
        return std::array<double, 3>{C.redF(), C.greenF(), C.blueF()};
    };
    const auto Back = Channels(Background);
    int Inked = 0;
    // QRect's bottom and right are inclusive, hence <=: QRect(0, 2, 60, 13) covers rows 2 to 14
    // and columns 0 to 59.
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X) {
            const auto Pixel = Channels(Image.pixelColor(X, Y));
            double Away = 0;
            for (int I = 0; I < 3; ++I)
                Away = std::max(Away, std::abs(Pixel[I] - Back[I]));
            // Pixels within 0.15 of the background in every channel, about 38 of 255 levels, are
            // too faint to tell one ink from another.
            if (Away < 0.15)
                continue;
            ++Inked;
            for (Candidate& C : Candidates) {
                const auto Ink = Channels(Palette.color(C.Group, C.Role));
                // The best coverage for this candidate, and how far the pixel is from it.
                double Dot = 0, Norm = 0;
                // Projects the pixel onto the line from background to ink. On black, pixel (0.4,
                // 0.2, 0) and ink (0.8, 0.4, 0) give Dot 0.4, Norm 0.8, coverage 0.5 and no
                // misfit; white ink gives coverage 0.6 / 3 = 0.2 and a misfit of 0.2.
                for (int I = 0; I < 3; ++I) {
                    Dot += (Pixel[I] - Back[I]) * (Ink[I] - Back[I]);
                    Norm += (Ink[I] - Back[I]) * (Ink[I] - Back[I]);
                }
                // Norm is zero when the ink equals the background; coverage then counts as 0,
                // which avoids dividing by zero.
                const double Coverage = std::clamp(Norm > 0 ? Dot / Norm : 0.0, 0.0, 1.0);
                double Off = 0;
                for (int I = 0; I < 3; ++I)
                    Off =
                        std::max(Off, std::abs(Back[I] + Coverage * (Ink[I] - Back[I]) - Pixel[I]));
                C.Worst = std::max(C.Worst, Off);
            }
        }
    // With no inked pixel every Worst stays 0 and the first candidate would win by default, so
    // this check is what exposes an empty area.
    EXPECT_GT(Inked, 10) << "no text found";
    const Candidate* Best = &Candidates[0];
    for (const Candidate& C : Candidates)
        if (C.Worst < Best->Worst)
            Best = &C;
    EXPECT_LT(Best->Worst, 0.1);
    // A role carries no group, so a win by either disabled candidate is reported as NoRole.
    return Best->Group == QPalette::Disabled ? QPalette::NoRole : Best->Role;
}

// The window drawn with a desktop palette set before it starts, or switched while it runs.
class PaletteTest : public MainWindowTest, public testing::WithParamInterface<Theme> {
protected:
    void SetUp() override {
        // The application palette is shared by the whole process, so it is kept here for TearDown
        // to restore for later tests.
        Saved = QApplication::palette();
        QApplication::setPalette(GetParam().Palette());
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        QApplication::setPalette(Saved);
    }

    // The window as drawn, one image pixel per window pixel.
    QImage Render() const {
        // On a display with pixel ratio 2 the grab is twice as wide and high as the window;
        // scaling it back lets window coordinates index the image directly.
        QImage Image = W(Form)->grab().toImage();
        return Image.scaled(W(Form)->size());
    }
    // mapTo needs the form to be an ancestor of the control.
    QRect InWindow(const TControl* Control, QRect Local) const {
        return Local.translated(W(Control)->mapTo(W(Form), QPoint(0, 0)));
    }
    QPoint InWindow(const TControl* Control, QPoint Local) const {
        return W(Control)->mapTo(W(Form), Local);
    }
    // Reads the theme the test started with, not the application's current palette, so it does not
    // suit a test that switches palettes.
    QColor Role(QPalette::ColorRole Role, QPalette::ColorGroup Group = QPalette::Active) const {
        return GetParam().Palette().color(Group, Role);
    }

    QPalette Saved;
};

TEST_P(PaletteTest, FaceColouredAreasUseThePalettesWindowColour) {
    const QImage Image = Render();
    // Bare spots of the window, of each panel and of the memo's page.
    const QPoint Spots[] = {
        InWindow(Form->pnlTop, QPoint(300, 100)),  InWindow(Form->pnlTop, QPoint(2, 2)),
        InWindow(Form->pnlLorem, QPoint(2, 2)),    InWindow(Form->mmoLorem, QPoint(100, 100)),
        InWindow(Form->mmoLorem, QPoint(10, 240)),
    };
    // The memo spots expect Window too, not Base; both themes give these two roles different
    // colours, so a page filled with Base fails.
    for (const QPoint& Spot : Spots)
        EXPECT_EQ(Image.pixelColor(Spot), Role(QPalette::Window))
            << GetParam().Name << " at " << Spot.x() << "," << Spot.y();
}

TEST_P(PaletteTest, TextIsDrawnInThePalettesTextColours) {
    // Generating first puts text in the memo for TextRole to find.
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    const QImage Image = Render();
    const QPalette P = GetParam().Palette();
    const QColor Face = P.color(QPalette::Window);
    EXPECT_EQ(TextRole(Image, InWindow(Form->Label1, W(Form->Label1)->rect()), P, Face),
              QPalette::WindowText);
    EXPECT_EQ(TextRole(Image, InWindow(Form->mmoLorem, QRect(8, 8, 300, 60)), P, Face),
              QPalette::Text);
    EXPECT_EQ(TextRole(Image, InWindow(Form->cbxAllwaysTop, QRect(0, 2, 60, 13)), P, Face),
              QPalette::WindowText);
    // The inset keeps the button's frame out of the sample: a 100 by 40 button would leave 60 by
    // 20. Its corner pixel then serves as the background, since the style decides how the face is
    // shaded, so that corner must be clear of the caption.
    const QRect Caption = W(Form->btnGenerate)->rect().adjusted(20, 10, -20, -10);
    EXPECT_EQ(TextRole(Image, InWindow(Form->btnGenerate, Caption), P,
                       Image.pixelColor(InWindow(Form->btnGenerate, Caption.topLeft()))),
              QPalette::ButtonText);
}

TEST_P(PaletteTest, AboutTextIsDrawnAsDisabledTextOnTheFace) {
    QTest::mouseClick(W(Form->SpeedButton1), Qt::LeftButton);
    const QImage Image = Render();
    const QPalette P = GetParam().Palette();
    const QColor Face = P.color(QPalette::Window);
    EXPECT_EQ(Image.pixelColor(InWindow(Form->Memo1, QPoint(300, 200))), Face);
    EXPECT_EQ(TextRole(Image, InWindow(Form->Memo1, QRect(4, 4, 300, 40)), P, Face),
              QPalette::NoRole); // the disabled group's Text
    EXPECT_EQ(TextRole(Image, InWindow(Form->Label2, W(Form->Label2)->rect()), P, Face),
              QPalette::WindowText);
}

TEST_P(PaletteTest, FollowsAPaletteSwitchedWhileRunning) {
    // Each theme switches to the opposite one, so both directions are covered; expectations come
    // from Other from here on.
    const QPalette Other = GetParam().Palette == DarkPalette ? LightPalette() : DarkPalette();
    QApplication::setPalette(Other);
    QApplication::processEvents(); // the window hears of the change through its event queue
    const QImage Image = Render();
    const QColor Face = Other.color(QPalette::Window);
    EXPECT_EQ(Image.pixelColor(InWindow(Form->pnlTop, QPoint(300, 100))), Face);
    EXPECT_EQ(Image.pixelColor(InWindow(Form->mmoLorem, QPoint(100, 100))), Face);
    EXPECT_EQ(TextRole(Image, InWindow(Form->Label1, W(Form->Label1)->rect()), Other, Face),
              QPalette::WindowText);
}

// The generator's names end up in the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Themes, PaletteTest,
                         testing::Values(Theme{"Dark", DarkPalette}, Theme{"Light", LightPalette}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
