/*
 * Checks what assistive technology would learn about the main window through Qt's accessibility
 * tree. The tests take a control of the fixture's form, turn it into its widget with W and query
 * that widget's interface for name, role, state and value. One walk from the window shows which
 * widgets the tree reaches, and the Tab test reads the interface of whatever has the focus. The
 * last test types into the spin edit and compares the value interface with the signals it recorded
 * meanwhile.
 */
#include "WindowTest.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>

#include <vector>

namespace {

class AccessibilityTest : public MainWindowTest {
protected:
    // Qt keeps the interface in its own cache, so callers must not delete it.
    static QAccessibleInterface* Accessible(QObject* Object) {
        return QAccessible::queryAccessibleInterface(Object);
    }

    // Every widget that a walk down the accessibility tree from the window reaches.
    std::vector<QObject*> Reachable() const {
        // The walk keeps its own stack and takes the last child first, so the result is not in
        // layout order. Use it only to ask whether a widget is present.
        std::vector<QObject*> Found;
        std::vector<QAccessibleInterface*> Pending = {Accessible(W(Form))};
        while (!Pending.empty()) {
            QAccessibleInterface* Node = Pending.back();
            Pending.pop_back();
            Found.push_back(Node->object());
            for (int I = 0; I < Node->childCount(); ++I)
                Pending.push_back(Node->child(I));
        }
        return Found;
    }

    // The form is compared first because the loop covers only the components it holds. A component
    // that is not a control gives null, just like a name that is not found, so callers check the
    // result.
    const TControl* Find(std::string_view Name) const {
        if (Form->Name() == Name)
            return Form;
        for (TComponent* Child : Form->Components())
            if (Child->Name() == Name)
                return dynamic_cast<TControl*>(Child);
        return nullptr;
    }

    // What assistive technology is told about the control that has the keyboard focus.
    static std::pair<QString, QAccessible::Role> Focused() {
        // Some widget must have the keyboard focus at this point, as its interface is used at
        // once.
        QAccessibleInterface* Node = Accessible(QApplication::focusWidget());
        EXPECT_TRUE(Node->state().focused);
        return {Node->text(QAccessible::Name), Node->role()};
    }
};

// One expected row: a control and what its accessibility interface must report.
struct AccessibleControl {
    // The component's name, which Find looks up, not the text the user hears.
    const char* Control;
    // The accessible name; empty for the three panels, which have none.
    const char* Name;
    QAccessible::Role Role;
};

TEST_F(AccessibilityTest, EveryControlIsReachableWithItsNameAndRole) {
    const AccessibleControl Cases[] = {
        {"frmLorem", "Lorem Filler", QAccessible::Window},
        {"pnlTop", "", QAccessible::Pane},
        {"Label1", "Copy Buffer:", QAccessible::StaticText},
        {"SpeedButton1", "About", QAccessible::Button},
        {"btnGenerate", "Generate and Copy to Clipboard", QAccessible::Button},
        {"RadioGroup1", "Amount of Chars/Byte", QAccessible::Grouping},
        {"btnClose", "Exit", QAccessible::Button},
        {"cbxAllwaysTop", "Allways On Top", QAccessible::CheckBox},
        {"pnlLorem", "", QAccessible::Pane},
        {"mmoLorem", "Copy Buffer", QAccessible::EditableText},
        {"edtAmount", "Amount of characters", QAccessible::SpinBox},
        {"pnlInfo", "", QAccessible::Pane},
        {"Label2", "Lorem Filler", QAccessible::StaticText},
        {"btnURL", "Visit: www.example.org", QAccessible::Button},
        {"Memo1", "About Lorem Filler", QAccessible::EditableText},
    };
    // One walk serves the whole table, since no case changes the window.
    const std::vector<QObject*> Tree = Reachable();
    for (const auto& [Control, Name, Role] : Cases) {
        SCOPED_TRACE(Control);
        const TControl* C = Find(Control);
        ASSERT_NE(C, nullptr);
        // The match is by widget address, so an interface with the right name on some other widget
        // would not pass.
        EXPECT_NE(std::find(Tree.begin(), Tree.end(), W(C)), Tree.end());
        QAccessibleInterface* Node = Accessible(W(C));
        EXPECT_EQ(Node->text(QAccessible::Name), QString::fromLatin1(Name));
        EXPECT_EQ(Node->role(), Role);
    }
}

TEST_F(AccessibilityTest, PresetsAreRadioButtonsNamedByTheirAmounts) {
    QAccessibleInterface* Group = Accessible(W(Form->RadioGroup1));
    // Five children, not six: the spin edit shown in the group's free cell must not be counted
    // among the presets.
    ASSERT_EQ(Group->childCount(), 5);
    const char* Names[] = {"100", "500", "5000", "10000", "50000"};
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(Group->child(I)->text(QAccessible::Name), QString::fromLatin1(Names[I]));
        EXPECT_EQ(Group->child(I)->role(), QAccessible::RadioButton);
        // Only item 1, the 500 preset, is checked when the window opens.
        EXPECT_EQ(Group->child(I)->state().checked, I == 1);
    }
}

TEST_F(AccessibilityTest, TabVisitsTheControlsInLayoutOrderAndWrapsAround) {
    // Seven rows for six stops: the last repeats the first to show that Tab wraps around. The
    // radio group is a single stop, entered at its checked item, 500.
    const std::pair<QString, QAccessible::Role> Order[] = {
        {"Generate and Copy to Clipboard", QAccessible::Button},
        {"500", QAccessible::RadioButton},
        {"Exit", QAccessible::Button},
        {"Allways On Top", QAccessible::CheckBox},
        {"Copy Buffer", QAccessible::EditableText},
        {"Amount of characters", QAccessible::SpinBox},
        {"Generate and Copy to Clipboard", QAccessible::Button},
    };
    // The focus is compared before Tab is pressed, so the first row is the control focused when
    // the window opens.
    for (const auto& Expected : Order) {
        EXPECT_EQ(Focused(), Expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// Assistive technology reads the value through the spin box's value interface and
// follows the spin box's value notification (Qt hands the matching accessibility event
// only to a running screen reader, which the offscreen platform has not).
TEST_F(AccessibilityTest, SpinEditAnnouncesItsValue) {
    QWidget* Spin = W(Form->edtAmount);
    QAccessibleInterface* Node = Accessible(Spin);
    QAccessibleValueInterface* Value = Node->valueInterface();
    // Qt returns null for a widget without a value interface, and the checks below would then use
    // a null pointer.
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(Value->currentValue().toInt(), 500);
    EXPECT_EQ(Node->text(QAccessible::Value), "500");
    // Equal bounds mean no limits.
    EXPECT_EQ(Value->minimumValue().toInt(), INT32_MIN);
    EXPECT_EQ(Value->maximumValue().toInt(), INT32_MAX);
    EXPECT_EQ(Value->minimumStepSize().toInt(), 1);

    // Attached after the checks of the initial value, so it records only what the typing causes.
    // The signal is given as a string because Spin is a plain QWidget here.
    QSignalSpy Announced(Spin, SIGNAL(valueChanged(int)));
    // With everything selected, the first digit replaces the 500 instead of being added to it.
    Spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(Spin, "12");
    EXPECT_EQ(Value->currentValue().toInt(), 12);
    EXPECT_EQ(Node->text(QAccessible::Value), "12");
    // A negative amount is corrected at once; only the correction is announced.
    QTest::keyClick(Spin, Qt::Key_Home);
    // The cursor stands before "12", so the minus would make -12; the value has to be 0 straight
    // after the key.
    QTest::keyClick(Spin, Qt::Key_Minus);
    EXPECT_EQ(Value->currentValue().toInt(), 0);

    std::vector<int> Values;
    for (const QList<QVariant>& Signal : Announced)
        Values.push_back(Signal.at(0).toInt());
    // Typing 1 gives 1, typing 2 gives 12, and the minus gives 0. A -12 in the list would mean
    // that the uncorrected value was announced.
    EXPECT_EQ(Values, (std::vector<int>{1, 12, 0}));
}

} // namespace
