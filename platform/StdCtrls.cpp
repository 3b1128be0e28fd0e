/*
 * Implements the standard controls as thin wrappers, each handing a new Qt widget to TControl and
 * casting Handle() back to that widget's type when it needs it. User actions travel the other way:
 * the widget's signal or callback runs the control's Click(). The memo also routes the view's own
 * actions through Application->Dispatch, and keeps its text in FText alongside the view's copy of
 * the byte array.
 */
#include "StdCtrls.h"

#include "ClickableWidget.h"
#include "Forms.h"
#include "MemoView.h"
#include "QtString.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// A focused push button also takes Enter, as users of a dialog-like window expect.
class TButtonWidget : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
            Event->modifiers() == Qt::NoModifier) {
            Event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(Event);
    }
};

using TLabelWidget = TClickableWidget<QLabel>;

TMemoView* View(const TControl* Memo) {
    return static_cast<TMemoView*>(Memo->Handle());
}

} // namespace

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, new TLabelWidget) {
    auto* Widget = static_cast<TLabelWidget*>(Handle());
    // Without this QLabel guesses the format, and a caption that looks like HTML would be drawn as
    // markup.
    Widget->setTextFormat(Qt::PlainText);
    Widget->Clicked = [this] { Click(); };
}

void TLabel::CaptionChanged() {
    static_cast<QLabel*>(Handle())->setText(ToQString(Caption()));
}

TButton::TButton(TComponent* AOwner)
    : TControl(AOwner, new TButtonWidget) {
    auto* Widget = static_cast<QPushButton*>(Handle());
    // Inside a QDialog, buttons are auto-default unless told otherwise, and Enter pressed
    // elsewhere could then click one.
    Widget->setAutoDefault(false);
    QObject::connect(Widget, &QPushButton::clicked, [this] { Click(); });
}

void TButton::CaptionChanged() {
    static_cast<QPushButton*>(Handle())->setText(ToQString(Caption()));
}

TCheckBox::TCheckBox(TComponent* AOwner)
    : TControl(AOwner, new QCheckBox) {
    // The toggled signal also follows SetChecked, so a change made by the program runs Click()
    // too; setting the state it already has does not.
    QObject::connect(static_cast<QCheckBox*>(Handle()), &QCheckBox::toggled, [this] { Click(); });
}

bool TCheckBox::Checked() const {
    return static_cast<QCheckBox*>(Handle())->isChecked();
}

void TCheckBox::SetChecked(bool Value) {
    static_cast<QCheckBox*>(Handle())->setChecked(Value);
}

void TCheckBox::SetAlignment(TLeftRight Value) {
    // A right-to-left layout draws the box to the right of its text, which is what puts the
    // caption on the left.
    Handle()->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCheckBox::CaptionChanged() {
    static_cast<QCheckBox*>(Handle())->setText(ToQString(Caption()));
}

TMemo::TMemo(TComponent* AOwner)
    : TControl(AOwner, new TMemoView) {
    View(this)->Clicked = [this] { Click(); };
    View(this)->Dispatch = [this](const std::function<void()>& Action) {
        // Action is captured by reference, so it must run before this call returns.
        Application->Dispatch([&Action](TObject*) { Action(); }, this);
    };
    SetScrollBars(ssNone);
}

void TMemo::SetText(const String& Value) {
    // The view shows the String's own bytes; a String from another allocator is moved into
    // a Qt buffer once, and the memo keeps that one.
    const QByteArray Bytes = SharedBytes(Value);
    // Equal pointers mean Bytes shares Value's buffer, so Value itself can be kept.
    FText = Bytes.constData() == Value.Data() ? Value : FromBytes(Bytes);
    View(this)->SetText(Bytes);
}

void TMemo::SetLines(const std::vector<String>& Lines) {
    std::string Joined;
    // Each line gets a line feed, the last one too: "a" and "b" give "a\nb\n", and no lines give
    // an empty text.
    for (const String& Line : Lines)
        Joined.append(Line.View()).append("\n");
    SetText(Joined);
}

void TMemo::SelectAll() {
    View(this)->SelectAll();
}

void TMemo::CopyToClipboard() {
    View(this)->CopyToClipboard();
}

void TMemo::SetReadOnly(bool Value) {
    View(this)->SetReadOnly(Value);
}

void TMemo::SetWordWrap(bool Value) {
    View(this)->SetWordWrap(Value);
}

void TMemo::SetScrollBars(TScrollStyle Value) {
    const bool Vertical = Value == ssVertical || Value == ssBoth;
    const bool Horizontal = Value == ssHorizontal || Value == ssBoth;
    View(this)->setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    View(this)->setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn
                                                        : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetBorderStyle(bool Single) {
    View(this)->setFrameStyle(Single ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}
