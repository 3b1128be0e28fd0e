#include "ExtCtrls.h"

#include "ClickableWidget.h"
#include "Forms.h"
#include "QtString.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>

namespace {

// A class of its own, so that assistive technology is told it is a pane (see Forms.cpp).
class TPanelWidget : public TClickableWidget<QFrame> {
    Q_OBJECT

public:
    using TClickableWidget<QFrame>::TClickableWidget;
};

// An item of a radio group: its whole cell takes the click, and the arrow keys step
// through the items in their order rather than by where they stand on the screen.
class TRadioItemWidget : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
    std::function<void(int Step)> Step;

protected:
    bool hitButton(const QPoint& Pos) const override { return rect().contains(Pos); }

    void keyPressEvent(QKeyEvent* Event) override {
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

QGroupBox* Box(const TControl* Group) {
    return static_cast<QGroupBox*>(Group->Handle());
}

} // namespace

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, new TPanelWidget) {
    auto* Widget = static_cast<TPanelWidget*>(Handle());
    Widget->Clicked = [this] { Click(); };
    SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    auto* Frame = static_cast<QFrame*>(Handle());
    if (Value == bvNone)
        Frame->setFrameStyle(QFrame::NoFrame);
    else
        Frame->setFrameStyle(QFrame::Panel | (Value == bvRaised ? QFrame::Raised : QFrame::Sunken));
    Frame->setLineWidth(1);
    AlignControls();
}

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TControl(AOwner, new QGroupBox)
    , FGroup(new QButtonGroup(Handle())) {
    FGroup->setExclusive(true);
    // Only a move to another item is a click; choosing the selected item again is not.
    QObject::connect(FGroup, &QButtonGroup::idToggled, [this](int Index, bool Checked) {
        if (!Checked)
            return;
        FItemIndex = Index;
        UpdateTabStop();
        Click();
    });
}

void TRadioGroup::CaptionChanged() {
    Box(this)->setTitle(ToQString(Caption()));
}

void TRadioGroup::SetItems(const std::vector<String>& Value) {
    for (QAbstractButton* Button : FGroup->buttons())
        delete Button;
    FItems = Value;
    for (int I = 0; I < static_cast<int>(FItems.size()); ++I) {
        auto* Button = new TRadioItemWidget(ToQString(FItems[I]), Box(this));
        Button->Step = [this, I](int Step) { StepFrom(I, Step); };
        FGroup->addButton(Button, I);
        Button->show();
    }
    ArrangeButtons();
    SetItemIndex(FItemIndex);
    UpdateTabStop();
}

void TRadioGroup::UpdateTabStop() {
    // Tab enters the group at its selected item (the first one when none is selected);
    // the arrow keys move between the items.
    QAbstractButton* Stop = FGroup->checkedButton();
    if (!Stop && !FGroup->buttons().isEmpty())
        Stop = FGroup->buttons().first();
    for (QAbstractButton* Button : FGroup->buttons())
        Button->setFocusPolicy(Button == Stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::StepFrom(int Index, int Step) {
    const int Count = static_cast<int>(FItems.size());
    QAbstractButton* Next = FGroup->button(((Index + Step) % Count + Count) % Count);
    Next->setFocus(Qt::TabFocusReason);
    Next->setChecked(true);
}

void TRadioGroup::SetColumns(int Value) {
    FColumns = Value < 1 ? 1 : Value;
    ArrangeButtons();
}

int TRadioGroup::ItemIndex() const {
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int Value) {
    // Kept for items that come later, as the layout may give the index first.
    FItemIndex = Value;
    if (QAbstractButton* Button = FGroup->button(Value))
        Button->setChecked(true);
    else if (QAbstractButton* Checked = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        Checked->setChecked(false);
        FGroup->setExclusive(true);
    }
}

TRadioGroup::TRect TRadioGroup::ItemRect(int Index) const {
    const int Count = static_cast<int>(FItems.size());
    const int Rows = (Count + FColumns - 1) / FColumns;
    // Items are placed for the text height the layout was made for, like every other
    // coordinate of it.
    const auto* Form = dynamic_cast<const TForm*>(Owner());
    const int TextHeight = Form ? Form->TextHeight() : QFontMetrics(Handle()->font()).height();
    const int CellWidth = (Width() - 10) / FColumns;
    const int FreeHeight = Height() - TextHeight - 5;
    const int CellHeight = Rows > 0 ? FreeHeight / Rows : 0;
    const int TopMargin = TextHeight + 1 + (Rows > 0 ? FreeHeight % Rows : 0) / 2;
    return {8 + (Index / Rows) * CellWidth, TopMargin + (Index % Rows) * CellHeight, CellWidth,
            CellHeight};
}

void TRadioGroup::ArrangeButtons() {
    for (int I = 0; I < static_cast<int>(FItems.size()); ++I) {
        const TRect R = ItemRect(I);
        FGroup->button(I)->setGeometry(R.Left, R.Top, R.Width, R.Height);
    }
}

#include "ExtCtrls.moc"
