/*
 * Drives the Qt main window with simulated mouse, key and input method events, then checks both
 * the widgets Qt shows and the state the form's controls report. One fixture doubles as the driver
 * of the shared scenarios, turning each abstract step, such as a preset click or a typed amount,
 * into events on the Qt widget behind the control. The tests after it cover what is particular to
 * the Qt window: its frame, geometry, spin box arrows, editing keys, clipboard types and error
 * box. Helpers reach the radio buttons and the line edit that Qt keeps inside the group and the
 * spin box.
 */
#include "WindowTest.h"

#include "AboutViewScenarios.h"
#include "MainWindowScenarios.h"
#include "MemoViewGeometry.h"

#include "FillText.h"
#include "SourceText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QWindow>

#include <new>

namespace {

// Index counts from zero in the order Qt lists the group's radio buttons, so 0 is the item
// captioned 100 and 4 the one captioned 50000. It must be in range, since at() does not allow for
// a missing item.
QRadioButton* Preset(TRadioGroup* Group, int Index) {
    return W(Group)->findChildren<QRadioButton*>().at(Index);
}

// Selecting all first makes the first accepted key replace the old text, and the cursor ends after
// the last one. The keys go to the spin box, which passes them on to its line edit, so its
// filtering applies as it does to a user's typing. An empty Text would send no key and leave the
// old text selected.
void SetSpinText(TSpinEdit* Spin, const QString& Text) {
    auto* Edit = W(Spin)->findChild<QLineEdit*>();
    Edit->selectAll();
    QTest::keyClicks(W(Spin), Text);
}

// The shared scenarios on Qt offscreen: keys go to the window as the X server sends them.
class MainWindowScenario : public MainWindowTest,
                           public testing::WithParamInterface<TMainWindowScenario>,
                           public TMainWindowDriver {
protected:
    // This override hides the fixture's member of the same name, so the pointer has to be named
    // through its class here.
    TfrmLorem& Form() override { return *MainWindowTest::Form; }
    std::string WindowTitle() override { return W(&Form())->windowTitle().toStdString(); }
    bool StaysOnTop() override {
        // The flags are read from the native window's QWindow, not from the widget, so the answer
        // is what the window system was given. That QWindow exists only once the window has been
        // created.
        return W(&Form())->windowHandle()->flags() & Qt::WindowStaysOnTopHint;
    }
    bool Showing(const TControl* Control) override { return W(Control)->isVisible(); }
    bool Checked(const TControl* CheckBox) override {
        return static_cast<QCheckBox*>(W(CheckBox))->isChecked();
    }
    bool PresetChecked(int Index) override {
        return Preset(Form().RadioGroup1, Index)->isChecked();
    }
    std::string MemoText(const TMemo* Memo) override {
        // The cast is unchecked: a memo's widget must be a TMemoView.
        return static_cast<const TMemoView*>(W(Memo))->Host().Text().ToStdString();
    }
    // The raw pixels become a string so that two pictures can be compared with ==. The explicit
    // size matters, because pixel data may hold zero bytes that would end a C string.
    std::string Picture(const TControl* Control) override {
        const QImage Image = W(Control)->grab().toImage();
        return std::string(reinterpret_cast<const char*>(Image.constBits()),
                           std::size_t(Image.sizeInBytes()));
    }
    std::string ClipboardText() override { return MainWindowTest::ClipboardText().toStdString(); }
    // Climbs from the focused widget to the nearest ancestor that is a control's own widget,
    // because the focus often lies deeper, as in a spin box's line edit. The result is the
    // control's name, with the item's index added for a radio button: the third preset of a group
    // named G gives "G/2".
    std::string Focus() override {
        QWidget* Focus = QApplication::focusWidget();
        for (QWidget* At = Focus; At; At = At->parentWidget())
            for (TComponent* Component : Form().Components()) {
                // Components need not be controls; those that are not have no widget to compare
                // and are skipped.
                auto* Control = dynamic_cast<TControl*>(Component);
                if (!Control || W(Control) != At)
                    continue;
                const auto Presets = At->findChildren<QRadioButton*>();
                const auto Item = std::find(Presets.begin(), Presets.end(), Focus);
                return Control->Name().ToStdString() +
                       (Item != Presets.end() ? "/" + std::to_string(Item - Presets.begin()) : "");
            }
        // A focused widget outside the form's controls is told by its Qt class name. No focus at
        // all gives the empty string, which is what NoControlFocus promises the scenarios.
        return Focus ? Focus->metaObject()->className() : "";
    }
    void ClickPreset(int Index) override {
        QTest::mouseClick(Preset(Form().RadioGroup1, Index), Qt::LeftButton);
    }
    void ClickGenerate() override { QTest::mouseClick(W(Form().btnGenerate), Qt::LeftButton); }
    void ClickMemoAt(const TMemo* Memo, std::size_t Offset) override {
        const auto* View = static_cast<const TMemoView*>(W(Memo));
        const QRect Char = OffsetRect(*View, qsizetype(Offset));
        // One pixel in from the left edge keeps the click on this character and off its border
        // with the one before; the vertical middle keeps it on this line. The point is in the
        // viewport's coordinates, so the viewport gets the click, not the view around it.
        ClickAt(View->viewport(), QPoint(Char.left() + 1, Char.center().y()));
    }
    void Press(TScenarioKey Key) override {
        // In the order of TScenarioKey; the X server names Tab with Shift Backtab.
        const std::pair<Qt::Key, Qt::KeyboardModifiers> Keys[] = {
            {Qt::Key_Up, {}},
            {Qt::Key_Down, {}},
            {Qt::Key_Left, {}},
            {Qt::Key_Right, {}},
            {Qt::Key_Return, {}},
            {Qt::Key_Space, {}},
            {Qt::Key_Tab, {}},
            {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_G, Qt::AltModifier},
            {Qt::Key_E, Qt::AltModifier},
            {Qt::Key_Right, Qt::ShiftModifier},
            {Qt::Key_C, Qt::ControlModifier}};
        // The enum's value is the row number, unchecked: value 7 sends Backtab with Shift. A key
        // added to TScenarioKey needs a row at the same place in the table.
        MainWindowTest::Press(Keys[int(Key)].first, Keys[int(Key)].second);
    }
    void TypeAmount(std::string_view Text) override {
        W(Form().edtAmount)->setFocus(Qt::OtherFocusReason);
        SetSpinText(Form().edtAmount, QString::fromLatin1(Text.data(), qsizetype(Text.size())));
    }
    // Puts Text on the clipboard, where it replaces what was there, then pastes over a selection
    // of the whole amount. The paste goes through the spin box's own Ctrl+V.
    void PasteAmount(std::string_view Text) override {
        SetClipboard(QString::fromLatin1(Text.data(), qsizetype(Text.size())));
        W(Form().edtAmount)->setFocus(Qt::OtherFocusReason);
        W(Form().edtAmount)->findChild<QLineEdit*>()->selectAll();
        QTest::keyClick(W(Form().edtAmount), Qt::Key_V, Qt::ControlModifier);
    }
    // Sets the line edit's text in one step, with no key or paste, so Qt reports a changed text
    // but not an edited one.
    void SetAmountText(std::string_view Text) override {
        W(Form().edtAmount)->setFocus(Qt::OtherFocusReason);
        W(Form().edtAmount)
            ->findChild<QLineEdit*>()
            ->setText(QString::fromLatin1(Text.data(), qsizetype(Text.size())));
    }
    std::string AmountText() override { return SpinText(Form().edtAmount).toStdString(); }
    // Events are handled between the checks, so work the window has queued can finish. The result
    // is false if Done() still fails at Qt's default time limit.
    bool WaitFor(const std::function<bool()>& Done) override { return QTest::qWaitFor(Done); }
    // The place is relative to the parent widget, as in the layout's table, not to the screen.
    Layout::TBox Box(const TControl* Control) override {
        const QRect R = W(Control)->geometry();
        return {R.x(), R.y(), R.width(), R.height()};
    }
    // Labels and buttons are asked for their text; other widgets fall back to their window title.
    std::string ShownText(const TControl* Control) override {
        if (const auto* Label = qobject_cast<const QLabel*>(W(Control)))
            return Label->text().toStdString();
        if (const auto* Button = qobject_cast<const QAbstractButton*>(W(Control)))
            return Button->text().toStdString();
        return W(Control)->windowTitle().toStdString();
    }
    bool ShownEnabled(const TControl* Control) override { return W(Control)->isEnabled(); }
    bool ShownPressed(const TControl* Button) override {
        return static_cast<QAbstractButton*>(W(Button))->isDown();
    }
    // Qt has no widget with the focus then.
    std::string NoControlFocus() override { return ""; }
    void ClickOn(const TControl* Control, TScenarioPoint At) override {
        ClickAt(Control, QPoint(At.X, At.Y));
    }
    // The mouse reason gives the focus as a click would. With the Tab reason, Qt's line edits
    // would also select their text.
    void GiveFocus(const TControl* Control) override { W(Control)->setFocus(Qt::MouseFocusReason); }
    void GivePresetFocus(int Index) override {
        Preset(Form().RadioGroup1, Index)->setFocus(Qt::MouseFocusReason);
    }
    void TypeKeys(std::string_view Text) override {
        // Qt numbers letter keys by their capitals, so 'a' (0x61) has to become 0x41, which is
        // Qt::Key_A. Digits pass through unchanged.
        for (const char C : Text)
            MainWindowTest::Press(Qt::Key(QChar::fromLatin1(C).toUpper().unicode()));
    }
};

TEST_P(MainWindowScenario, Runs) {
    GetParam().Run(*this);
}

// Both lists run on the same fixture, and the prefix tells their tests apart. ScenarioName must
// give each scenario of a list its own name, as GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(MainWindow, MainWindowScenario, testing::ValuesIn(MainWindowScenarios),
                         ScenarioName);
INSTANTIATE_TEST_SUITE_P(AboutView, MainWindowScenario, testing::ValuesIn(AboutViewScenarios),
                         ScenarioName);

TEST_F(MainWindowTest, WindowIsAFixedDialogFrame) {
    QWidget* Window = W(Form);
    EXPECT_EQ(Window->size(), QSize(Layout::ClientWidth, Layout::ClientHeight));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize());
    const Qt::WindowFlags Flags = Window->windowHandle()->flags();
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowMaximizeButtonHint);
}

// As Qt's own title bar on Wayland asks, whatever the flags say.
TEST_F(MainWindowTest, WindowRefusesToBeMaximized) {
    QWidget* Window = W(Form);
    Window->setWindowState(Qt::WindowMaximized);
    // The state set above may be taken back only in a later event, so the test waits for it before
    // checking the size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(Window->windowState() & Qt::WindowMaximized); }));
    EXPECT_EQ(Window->size(), QSize(Layout::ClientWidth, Layout::ClientHeight));
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    for (const auto& [Name, Parent, Box] : Layout::Controls) {
        SCOPED_TRACE(Name);
        const auto& Components = Form->Components();
        const auto It = std::find_if(Components.begin(), Components.end(),
                                     [&](TComponent* C) { return C->Name() == Name; });
        ASSERT_NE(It, Components.end());
        auto* Control = dynamic_cast<TControl*>(*It);
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(Control->Parent()->Name(), Parent);
        EXPECT_EQ(W(Control)->geometry(), ToQRect(Box));
        // Geometry is relative to the parent widget, so the box above proves the place only if the
        // widgets are nested as the controls are.
        EXPECT_EQ(W(Control)->parentWidget(), W(Control->Parent()));
    }
}

TEST_F(MainWindowTest, PresetsSitColumnByColumnAndTheSpinEditFillsTheSixthCell) {
    const char* Captions[] = {"100", "500", "5000", "10000", "50000"};
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(Preset(Form->RadioGroup1, I)->geometry(), ToQRect(Layout::PresetCells[I])) << I;
        EXPECT_EQ(Preset(Form->RadioGroup1, I)->text(), Captions[I]);
    }
    // The free sixth cell, in window coordinates, holds the spin edit, drawn above the panel.
    const QRect SixthCell = ToQRect(Layout::InWindowFromPresets(Layout::SixthCell));
    // The cell is stretched by one pixel at the top, so the spin edit may begin one pixel above it
    // but may not pass its other sides.
    EXPECT_TRUE(SixthCell.adjusted(0, -1, 0, 0).contains(W(Form->edtAmount)->geometry()));
    // childAt gives the deepest widget at a point, or null if there is no child there. Within the
    // spin edit that may be its line edit, so either that child or the spin edit itself is
    // accepted; a panel drawn above would be found instead and fail the test.
    EXPECT_EQ(W(Form)->childAt(100, 70), W(Form->edtAmount)->childAt(22, 9)
                                             ? W(Form->edtAmount)->childAt(22, 9)
                                             : W(Form->edtAmount));
}

// Each item is one cell of the group wide and high, and a click anywhere in it selects it.
TEST_F(MainWindowTest, AClickAnywhereInAPresetsCellSelectsIt) {
    const QPoint Places[] = {{60, 10}, {2, 2}, {64, 20}, {40, 18}};
    // Item 1 is left out because every round starts by selecting it, so that each click tested has
    // to change the selection.
    for (int Index : {0, 2, 3, 4}) {
        for (QPoint Where : Places) {
            SCOPED_TRACE(testing::Message()
                         << "item " << Index << " at " << Where.x() << "," << Where.y());
            QTest::mouseClick(Preset(Form->RadioGroup1, 1), Qt::LeftButton);
            ClickAt(Preset(Form->RadioGroup1, Index), Where);
            EXPECT_EQ(Form->RadioGroup1->ItemIndex(), Index);
            EXPECT_EQ(Form->edtAmount->Value(), StrToInt(Form->RadioGroup1->Items().at(Index)));
        }
    }
}

// The spin box's own step, as assistive technology asks for it.
TEST_F(MainWindowTest, StepUpStepsByOne) {
    SetSpinText(Form->edtAmount, "0");
    static_cast<QAbstractSpinBox*>(W(Form->edtAmount))->stepUp();
    EXPECT_EQ(Form->edtAmount->Value(), 1);
}

TEST_F(MainWindowTest, TheArrowButtonsStepByOne) {
    auto* Spin = static_cast<QAbstractSpinBox*>(W(Form->edtAmount));
    QStyleOptionSpinBox Option;
    // Qt keeps the spin box's own filling of this option protected, so it is filled here from the
    // widget, with both arrows named and enabled. The style then tells where it draws each arrow.
    Option.initFrom(Spin);
    Option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    Option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QStyle* Style = Spin->style();
    const QPoint Up =
        Style->subControlRect(QStyle::CC_SpinBox, &Option, QStyle::SC_SpinBoxUp, Spin).center();
    const QPoint Down =
        Style->subControlRect(QStyle::CC_SpinBox, &Option, QStyle::SC_SpinBoxDown, Spin).center();
    QTest::mouseClick(Spin, Qt::LeftButton, {}, Up);
    // A fresh form starts at 500, so one step up gives 501 and two steps down give 499.
    EXPECT_EQ(Form->edtAmount->Value(), 501);
    QTest::mouseClick(Spin, Qt::LeftButton, {}, Down);
    QTest::mouseClick(Spin, Qt::LeftButton, {}, Down);
    EXPECT_EQ(Form->edtAmount->Value(), 499);
}

struct Keystroke {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

// The test loop unpacks the fields by position, so their order must match the names there.
struct EditingCase {
    const char* What;
    const char* Start; // with the cursor at its end
    std::vector<Keystroke> Keys;
    const char* Text;
};

// The editing keys with the text the X server gives them, sent to the window as a user's
// keyboard sends them.
TEST_F(MainWindowTest, EditingKeysEditTheAmount) {
    constexpr auto Shift = Qt::ShiftModifier;
    constexpr auto Alt = Qt::AltModifier;
    // Each case can be followed by hand. In "Shift+Home selects", Left puts the cursor between 4
    // and 5, Shift+Home selects 1234, and 7 replaces it, leaving 75.
    const EditingCase Cases[] = {
        {"Delete", "12345", {{Qt::Key_Home}, {Qt::Key_Delete}}, "2345"},
        {"keypad Delete", "12345", {{Qt::Key_Home}, {Qt::Key_Delete, Qt::KeypadModifier}}, "2345"},
        {"BackSpace", "12345", {{Qt::Key_Backspace}}, "1234"},
        {"Home and End", "345", {{Qt::Key_Home}, {Qt::Key_1}, {Qt::Key_End}, {Qt::Key_6}}, "13456"},
        {"Shift+arrows select",
         "12345",
         {{Qt::Key_Left, Shift}, {Qt::Key_Left, Shift}, {Qt::Key_Delete}},
         "123"},
        {"Shift+Home selects", "12345", {{Qt::Key_Left}, {Qt::Key_Home, Shift}, {Qt::Key_7}}, "75"},
        {"Shift+End selects",
         "12345",
         {{Qt::Key_Home}, {Qt::Key_End, Shift}, {Qt::Key_Delete}},
         ""},
        {"a letter is refused", "12", {{Qt::Key_A}}, "12"},
        {"Alt+letters type nothing",
         "12",
         {{Qt::Key_A, Alt}, {Qt::Key_B, Alt}, {Qt::Key_Z, Alt}},
         "12"},
        {"Alt+digit types nothing", "12", {{Qt::Key_5, Alt}}, "12"},
        {"Ctrl+A selects all", "12", {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_7}}, "7"},
    };
    W(Form->edtAmount)->setFocus(Qt::OtherFocusReason);
    for (const auto& [What, Start, Keys, Text] : Cases) {
        SCOPED_TRACE(What);
        SetSpinText(Form->edtAmount, QString::fromLatin1(Start));
        // Stops the test if the starting text was not taken, since the keys would then prove
        // nothing.
        ASSERT_EQ(SpinText(Form->edtAmount), Start);
        for (const Keystroke& K : Keys)
            Press(K.Key, K.Modifiers);
        EXPECT_EQ(SpinText(Form->edtAmount), Text);
        // None of the keys may move the focus away, not even Alt with a letter, which could be
        // another control's shortcut.
        EXPECT_TRUE(W(Form->edtAmount)->hasFocus());
    }
}

TEST_F(MainWindowTest, ComposedTextIsFilteredLikeTypedText) {
    auto* Edit = W(Form->edtAmount)->findChild<QLineEdit*>();
    Edit->selectAll();
    // The 7 replaces the selection, the accented letter is refused and the 8 follows the 7.
    // Committed text arrives without key events, so a filter on keys alone would let the letter
    // through.
    for (const char* Composed : {"7", "\xc3\xa9", "8"}) {
        QInputMethodEvent Event;
        Event.setCommitString(QString::fromUtf8(Composed));
        QApplication::sendEvent(Edit, &Event);
    }
    EXPECT_EQ(SpinText(Form->edtAmount), "78");
}

TEST_F(MainWindowTest, GenerateShowsTheTextAndPutsItOnTheClipboard) {
    for (int Preset : {0, 1, 2, 3, 4}) {
        // The loop variable hides the helper of the same name, hence the leading colons.
        QTest::mouseClick(::Preset(Form->RadioGroup1, Preset), Qt::LeftButton);
        QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
        const String Expected = GenerateFillText(SourceText, Form->edtAmount->Value());
        EXPECT_EQ(Form->mmoLorem->Text(), Expected);
        // The length is given outright, so the comparison covers all the bytes of the text.
        EXPECT_EQ(ClipboardText(), QByteArray(Expected.Data(), Expected.Length()));
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // The display, the work buffer and the clipboard share one text.
    EXPECT_EQ(Form->mmoLorem->Text().Data(), Form->mmoTemp->Text().Data());
    // These are addresses, not contents: an equal copy of the text would fail.
    EXPECT_EQ(ClipboardText().constData(), Form->mmoTemp->Text().Data());
}

// Where Qt's clipboard holds it (off X11 and where the compositor lets only a window hold it), in
// every type that Wayland programs and X programs under Xwayland ask for, each the same bytes.
TEST_F(MainWindowTest, GenerateOffersTheTextInEveryTypeReadersAskFor) {
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(Data, nullptr);
    // The order counts too, as the lists are compared item by item.
    EXPECT_EQ(Data->formats(), QStringList({"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                            "TEXT", "STRING"}));
    for (const QString& Type : Data->formats())
        EXPECT_EQ(Data->data(Type).constData(), Form->mmoTemp->Text().Data()) << Type.toStdString();
}

TEST_F(MainWindowTest, TypedAmountGenerates) {
    for (const char* Typed : {"1", "2", "19303", "123457"}) {
        SetSpinText(Form->edtAmount, Typed);
        QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
        EXPECT_EQ(Form->mmoLorem->Text(), GenerateFillText(SourceText, std::atoi(Typed)));
    }
}

TEST_F(MainWindowTest, TheStandardErrorBoxIsACriticalBoxWithTheTitleAndOk) {
    struct Seen {
        QString Caption, Text;
        // Starts as no icon, so a box that was never read cannot pass for a critical one.
        QMessageBox::Icon Icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons Buttons;
    } Box;
    // Read the box while it is up, then answer it as a user would.
    QTimer::singleShot(0, [&] {
        auto* Shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(Shown, nullptr);
        Box = {Shown->windowTitle(), Shown->text(), Shown->icon(), Shown->standardButtons()};
        QTest::keyClick(Shown, Qt::Key_Return);
    });
    Application->ShowException("The disk is full");
    EXPECT_EQ(Box.Caption, "Lorem Filler");
    // The message was given without a full stop; the box adds it.
    EXPECT_EQ(Box.Text, "The disk is full.");
    EXPECT_EQ(Box.Icon, QMessageBox::Critical);
    EXPECT_EQ(Box.Buttons, QMessageBox::Ok);
    EXPECT_TRUE(W(Form)->isVisible());
}

TEST_F(MainWindowTest, AlwaysOnTopSwitchesOnlyTheStacking) {
    QWidget* Window = W(Form);
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    // Changing the flags through QWidget may hide the window or make a new native one. The same
    // id, geometry and visibility after each switch show that neither happened.
    const WId Id = Window->winId();
    const QRect Geometry = Window->geometry();
    QWidget* Focus = QApplication::focusWidget();
    for (bool Checked : {false, true, false}) {
        // click() toggles the box without moving the focus, as a mouse click could. The first
        // click is expected to clear it, so the form starts on top.
        static_cast<QCheckBox*>(W(Form->cbxAllwaysTop))->click();
        EXPECT_EQ(Form->cbxAllwaysTop->Checked(), Checked);
        EXPECT_EQ(bool(Window->windowHandle()->flags() & Qt::WindowStaysOnTopHint), Checked);
        EXPECT_EQ(Form->FormStyle(), Checked ? fsStayOnTop : fsNormal);
        EXPECT_EQ(Window->winId(), Id);
        EXPECT_EQ(Window->geometry(), Geometry);
        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Focus);
        EXPECT_EQ(Form->mmoLorem->Text().Length(), 500u);
    }
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
    QTest::mouseClick(W(Form->btnClose), Qt::LeftButton);
    // The widget is still asked after the click, so closing must hide the window and not destroy
    // it at once.
    EXPECT_FALSE(W(Form)->isVisible());
}

} // namespace
