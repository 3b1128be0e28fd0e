/*
 * Puts panels and radio groups on Qt widgets, sending clicks, changes and arrow steps out through
 * the events given at construction, which must live as long as the widgets can signal. A radio
 * button's id is its place in the last SetItems, and bounds, index, Tab item and steps all go by
 * that id. SetItems makes new buttons, so SetItemBounds, SetItemIndex and SetTabItem have to
 * follow it each time.
 */
#include "QtExtCtrls.h"

#include <QKeyEvent>
#include <QRadioButton>

#include <functional>

namespace {

// An item of a radio group: its whole cell takes the click, and the arrow keys go to the
// front end, which steps through the items in their order rather than by where they stand
// on the screen.
class TRadioItemWidget : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
    std::function<void(int Step)> Step;

protected:
    bool hitButton(const QPoint& Pos) const override { return rect().contains(Pos); }

    void keyPressEvent(QKeyEvent* Event) override {
        // The keypad's arrows carry KeypadModifier and count as arrows; with Shift, Ctrl or Alt
        // the key goes to Qt's own button.
        if ((Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            switch (Event->key()) {
            case Qt::Key_Down:
            case Qt::Key_Right:
                Step(1);
                return;
            case Qt::Key_Up:
            case Qt::Key_Left:
                Step(-1);
                return;
            default:
                break;
            }
        QRadioButton::keyPressEvent(Event);
    }
};

} // namespace

TQtPanel::TQtPanel(TWSControlEvents& Events)
    : TQtHandle(new TPanelWidget, Events) {
    Widget()->Clicked = [&Events] { Events.Clicked(); };
}

void TQtPanel::SetBevelOuter(TBevelCut Value) {
    if (Value == bvNone)
        Widget()->setFrameStyle(QFrame::NoFrame);
    else
        Widget()->setFrameStyle(QFrame::Panel |
                                (Value == bvRaised ? QFrame::Raised : QFrame::Sunken));
    Widget()->setLineWidth(1);
}

TQtRadioGroup::TQtRadioGroup(TWSControlEvents& Events)
    : TQtHandle(new QGroupBox, Events)
    , FEvents(Events)
    , FGroup(new QButtonGroup(Widget())) {
    FGroup->setExclusive(true);
    // idClicked comes from a click and not from setChecked, so SetItemIndex raises no Changed.
    QObject::connect(FGroup, &QButtonGroup::idClicked, [&Events](int) { Events.Changed(); });
}

void TQtRadioGroup::SetCaption(const String& Value) {
    Widget()->setTitle(ToQString(Value));
}

void TQtRadioGroup::SetItems(const std::vector<String>& Items) {
    // buttons() returns a list of its own, so the loop is not upset when each deleted button
    // leaves the group.
    for (QAbstractButton* Button : FGroup->buttons())
        delete Button;
    for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
        auto* Button = new TRadioItemWidget(ToQString(Items[I]), Widget());
        Button->Step = [this, I](int Step) { FEvents.ItemStepped(I, Step); };
        Button->setFocusPolicy(Qt::ClickFocus);
        FGroup->addButton(Button, I);
        // A child added to a parent already on the screen stays hidden until it is shown.
        Button->show();
    }
    FTabItem = -1;
}

void TQtRadioGroup::SetItemBounds(const std::vector<TRect>& Cells) {
    for (int I = 0; I < static_cast<int>(Cells.size()); ++I)
        if (QAbstractButton* Button = FGroup->button(I))
            Button->setGeometry(Cells[I].Left, Cells[I].Top, Cells[I].Width, Cells[I].Height);
}

void TQtRadioGroup::SetItemIndex(int Index) {
    if (QAbstractButton* Button = FGroup->button(Index))
        Button->setChecked(true);
    else if (QAbstractButton* Checked = FGroup->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so the rule is lifted for that
        // one call. With item 2 checked, SetItemIndex(-1) finds no button, unchecks item 2, and
        // ItemIndex then gives -1.
        FGroup->setExclusive(false);
        Checked->setChecked(false);
        FGroup->setExclusive(true);
    }
}

int TQtRadioGroup::ItemIndex() const {
    return FGroup->checkedId();
}

void TQtRadioGroup::SetTabItem(int Index) {
    FTabItem = Index;
    // With Index 1 of three items, item 1 takes Tab and clicks, items 0 and 2 clicks alone; -1
    // leaves no Tab stop.
    for (QAbstractButton* Button : FGroup->buttons())
        Button->setFocusPolicy(FGroup->id(Button) == Index ? Qt::StrongFocus : Qt::ClickFocus);
}

void TQtRadioGroup::SetFocus() {
    if (QAbstractButton* Item = FGroup->button(FTabItem))
        Item->setFocus(Qt::TabFocusReason);
}
