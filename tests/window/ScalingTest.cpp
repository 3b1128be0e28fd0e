// Runs once for each screen scale (QT_SCALE_FACTOR 1, 1.5 and 2, see CMakeLists.txt).

#include "WindowTest.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <cmath>

namespace {

double ScaleFactor() {
    bool Ok = false;
    const double Factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&Ok);
    return Ok ? Factor : 1.0;
}

// Rounds each side on its own, halves upwards: 75x25 at 1.5 is 112.5x37.5 and becomes 113x38.
QSize DevicePixels(QSize Size, double Factor) {
    return QSize(qRound(Size.width() * Factor), qRound(Size.height() * Factor));
}

// The size in device pixels of the ink of Text drawn in Font on a device of Factor
// device pixels per pixel, as the window draws it.
QSize InkSize(const QFont& Font, const QString& Text, double Factor) {
    const QFontMetricsF Metrics(Font);
    // Leaves two font heights free at either side and one above and below, so ink that overhangs
    // the advance width or the line is still on the image and gets counted.
    const QSizeF Canvas(Metrics.horizontalAdvance(Text) + 4 * Metrics.height(),
                        3 * Metrics.height());
    QImage Image((Canvas * Factor).toSize(), QImage::Format_RGB32);
    // With the ratio set, the painter takes logical coordinates and the glyphs are drawn at device
    // resolution, not stretched afterwards.
    Image.setDevicePixelRatio(Factor);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setFont(Font);
    Painter.setPen(Qt::black);
    Painter.drawText(QPointF(2 * Metrics.height(), Metrics.height() + Metrics.ascent()), Text);
    Painter.end();
    // Grows to the bounding box of all pixels that are not pure white, so faint antialiased edges
    // count too. Text without ink leaves it null, with size 0x0.
    QRect Ink;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) != qRgb(255, 255, 255))
                Ink |= QRect(X, Y, 1, 1);
    return Ink.size();
}

// Where a control draws its caption, in its own coordinates, as its style lays it out.
QRect CaptionRoom(QWidget* Widget) {
    QStyle* Style = Widget->style();
    if (auto* Box = qobject_cast<QCheckBox*>(Widget)) {
        QStyleOptionButton Option;
        Option.initFrom(Box);
        Option.text = Box->text();
        return Style->subElementRect(QStyle::SE_CheckBoxContents, &Option, Box);
    }
    if (auto* Radio = qobject_cast<QRadioButton*>(Widget)) {
        QStyleOptionButton Option;
        Option.initFrom(Radio);
        Option.text = Radio->text();
        return Style->subElementRect(QStyle::SE_RadioButtonContents, &Option, Radio);
    }
    if (auto* Button = qobject_cast<QPushButton*>(Widget)) {
        QStyleOptionButton Option;
        Option.initFrom(Button);
        Option.text = Button->text();
        return Style->subElementRect(QStyle::SE_PushButtonContents, &Option, Button);
    }
    if (auto* Button = qobject_cast<QToolButton*>(Widget)) {
        // The style's margins around an empty label, taken from the button's rectangle.
        QStyleOptionToolButton Option;
        Option.initFrom(Button);
        // The size around empty contents is the sum of the margins on both sides, so half of it
        // goes to each. Integer division leaves the odd pixel in the room: a total of 7 takes 3
        // from either side.
        const QSize Margins =
            Style->sizeFromContents(QStyle::CT_ToolButton, &Option, QSize(0, 0), Button);
        return Button->rect().marginsRemoved(QMargins(Margins.width() / 2, Margins.height() / 2,
                                                      Margins.width() / 2, Margins.height() / 2));
    }
    if (auto* Box = qobject_cast<QGroupBox*>(Widget)) {
        // The title starts at the style's indent and may run to the same indent from the
        // right edge.
        QStyleOptionGroupBox Option;
        Option.initFrom(Box);
        Option.text = Box->title();
        Option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect Label =
            Style->subControlRect(QStyle::CC_GroupBox, &Option, QStyle::SC_GroupBoxLabel, Box);
        // The label's own width is left out because it follows the title's text and could not tell
        // whether the title fits.
        return QRect(Label.left(), Label.top(), Box->width() - 2 * Label.left(), Label.height());
    }
    // Plain labels end up here, as they have no case of their own above.
    return Widget->contentsRect();
}

// An empty result means "no caption", which NoCaptionIsCutOff uses to pass over a control.
QString CaptionOf(QWidget* Widget) {
    if (auto* Button = qobject_cast<QAbstractButton*>(Widget))
        return Button->text();
    if (auto* Label = qobject_cast<QLabel*>(Widget))
        return Label->text();
    if (auto* Box = qobject_cast<QGroupBox*>(Widget))
        return Box->title();
    return {};
}

class ScalingTest : public MainWindowTest {
protected:
    // Returns null both for an unknown name and for a component that is not a control, so callers
    // must check before passing the result to W.
    const TControl* Find(std::string_view Name) const {
        for (TComponent* Child : Form->Components())
            if (Child->Name() == Name)
                return dynamic_cast<TControl*>(Child);
        return nullptr;
    }
    const double Factor = ScaleFactor();
};

// The controls of the main view, each in pixels relative to its parent as the layout gives it.
const char* const Shown[] = {"pnlTop",      "Label1",   "SpeedButton1",  "btnGenerate",
                             "RadioGroup1", "btnClose", "cbxAllwaysTop", "pnlLorem",
                             "mmoLorem",    "edtAmount"};

// Guards the other tests: they compute with Factor, which means something only if Qt applies the
// same ratio to window and screen.
TEST_F(ScalingTest, RunsOnAScaledScreen) {
    EXPECT_DOUBLE_EQ(W(Form)->devicePixelRatioF(), Factor);
    EXPECT_DOUBLE_EQ(W(Form)->screen()->devicePixelRatio(), Factor);
}

TEST_F(ScalingTest, LayoutKeepsItsPixelsAndScalesInDevicePixels) {
    QWidget* Window = W(Form);
    EXPECT_EQ(Window->size(), QSize(Layout::ClientWidth, Layout::ClientHeight));
    // size() counts logical pixels and stays the same at each scale, while the grabbed pixmap's
    // size counts device pixels and grows with Factor.
    EXPECT_EQ(Window->grab().size(),
              DevicePixels(QSize(Layout::ClientWidth, Layout::ClientHeight), Factor));
    for (const char* Name : Shown) {
        SCOPED_TRACE(Name);
        const QRect Rect = ToQRect(Layout::Box(Name));
        const TControl* Control = Find(Name);
        // Ends the test here, since the lines below dereference Control.
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(W(Control)->geometry(), Rect);
        EXPECT_EQ(W(Control)->grab().size(), DevicePixels(Rect.size(), Factor));
        EXPECT_DOUBLE_EQ(W(Control)->devicePixelRatioF(), Factor);
    }
    // Fonts are given in pixels and so grow with the screen's scale as well.
    const QFont Font = W(Form->Label1)->font();
    EXPECT_EQ(Font.pixelSize(), 11);
    const QSize Ink1 = InkSize(Font, "Copy Buffer:", 1.0);
    const QSize Ink = InkSize(Font, "Copy Buffer:", Factor);
    // Ink is measured in whole pixels, and one pixel at scale 1 is worth Factor device pixels, so
    // the proportion holds only roughly. With 60 pixels at scale 1 and Factor 1.5, widths from
    // 86.5 to 93.5 pass.
    EXPECT_NEAR(Ink.width(), Ink1.width() * Factor, 2 + Factor);
}

TEST_F(ScalingTest, WindowFitsTheScreen) {
    // The available area leaves out what panels reserve, and frameGeometry includes the window's
    // frame. Both are in logical pixels.
    const QRect Screen = W(Form)->screen()->availableGeometry();
    EXPECT_TRUE(Screen.contains(W(Form)->frameGeometry()))
        << "window " << W(Form)->frameGeometry().width() << "x" << W(Form)->frameGeometry().height()
        << " on a screen of " << Screen.width() << "x" << Screen.height();
}

TEST_F(ScalingTest, NoCaptionIsCutOff) {
    std::vector<QWidget*> Captioned;
    for (TComponent* Child : Form->Components())
        if (auto* Control = dynamic_cast<TControl*>(Child))
            if (!CaptionOf(W(Control)).isEmpty())
                Captioned.push_back(W(Control));
    // The items of the radio group are found through Qt's widget tree and join the list beside the
    // form's own components.
    for (QRadioButton* Item : W(Form->RadioGroup1)->findChildren<QRadioButton*>())
        Captioned.push_back(Item);
    // Keeps the loop below from passing merely because captions were not found; adding or removing
    // a captioned control changes this number.
    ASSERT_EQ(Captioned.size(), 13u);

    for (QWidget* Widget : Captioned) {
        QString Text = CaptionOf(Widget);
        SCOPED_TRACE(Text.toStdString());
        // The ampersand marks the access key and is not drawn, so "&Copy" has to be measured as
        // "Copy".
        Text.remove(QLatin1Char('&'));
        const QRect Room = CaptionRoom(Widget);
        const QSize Ink = InkSize(Widget->font(), Text, Factor);
        // Only whole device pixels count as room: 33 pixels at 1.5 give 49.5, so ink of 49 passes
        // and 50 fails.
        EXPECT_LE(Ink.width(), std::floor(Room.width() * Factor));
        EXPECT_LE(Ink.height(), std::floor(Room.height() * Factor));
        // A room reaching beyond the widget would accept ink that the widget's edge clips.
        EXPECT_TRUE(Widget->rect().contains(Room));
    }
}

// The rectangle of what is drawn in Image over its top left pixel's colour, in device pixels.
QRect InkIn(const QImage& Image) {
    const QRgb Background = Image.pixel(0, 0);
    QRect Ink;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) != Background)
                Ink |= QRect(X, Y, 1, 1);
    return Ink;
}

// A picture of each label as the window draws it holds all the ink of its caption drawn freely
// in its font.
TEST_F(ScalingTest, EveryLabelDrawsItsCaptionWhole) {
    for (const TControl* Control :
         {static_cast<const TControl*>(Form->Label1), static_cast<const TControl*>(Form->Label2)}) {
        auto* Label = static_cast<QLabel*>(W(Control));
        SCOPED_TRACE(Label->text().toStdString());
        const QRect Drawn = InkIn(Label->grab().toImage());
        const QSize Free = InkSize(Label->font(), Label->text(), Factor);
        EXPECT_NEAR(Drawn.width(), Free.width(), 1);
        EXPECT_NEAR(Drawn.height(), Free.height(), 1);
        EXPECT_LT(Drawn.right(), qRound(Label->width() * Factor) - 1);
    }
}

// The blank columns between the check box's caption and its box (on the right of the
// caption), in a picture of it.
int CaptionSpacing(const QImage& Image) {
    const QRgb Background = Image.pixel(0, 0);
    std::vector<bool> Inked;
    for (int X = 0; X < Image.width(); ++X) {
        bool Ink = false;
        for (int Y = 0; Y < Image.height() && !Ink; ++Y)
            Ink = Image.pixel(X, Y) != Background;
        Inked.push_back(Ink);
    }
    int X = int(Inked.size()) - 1;
    while (X >= 0 && !Inked[std::size_t(X)])
        --X;
    while (X >= 0 && Inked[std::size_t(X)])
        --X;
    int Spacing = 0;
    for (; X >= 0 && !Inked[std::size_t(X)]; --X)
        ++Spacing;
    return X >= 0 ? Spacing : -1;
}

// The check box's caption keeps the spacing to its box that it has drawn at scale 1, grown
// with the scale.
TEST_F(ScalingTest, TheCheckBoxKeepsItsCaptionsSpacing) {
    QWidget* Box = W(Form->cbxAllwaysTop);
    QImage AtOne(Box->size(), QImage::Format_RGB32);
    AtOne.setDevicePixelRatio(1.0);
    Box->render(&AtOne);
    const int Spacing = CaptionSpacing(AtOne);
    ASSERT_GT(Spacing, 0);
    EXPECT_GE(CaptionSpacing(Box->grab().toImage()), std::floor(Spacing * Factor) - 1);
}

TEST_F(ScalingTest, LargestPresetFitsTheSpinEdit) {
    // The cast is unchecked: the widget behind edtAmount has to be a QAbstractSpinBox.
    auto* Spin = static_cast<QAbstractSpinBox*>(W(Form->edtAmount));
    QStyleOptionSpinBox Option;
    Option.initFrom(Spin);
    Option.subControls = QStyle::SC_SpinBoxEditField;
    // The frame narrows the edit field, so the option must follow the widget's setting for the
    // style to return the real field.
    Option.frame = Spin->hasFrame();
    const QRect Field = Spin->style()->subControlRect(QStyle::CC_SpinBox, &Option,
                                                      QStyle::SC_SpinBoxEditField, Spin);
    const QSize Ink = InkSize(Spin->font(), "50000", Factor);
    EXPECT_LE(Ink.width(), std::floor(Field.width() * Factor));
    EXPECT_LE(Ink.height(), std::floor(Field.height() * Factor));
}

} // namespace
