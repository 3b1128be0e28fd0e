#include "StdCtrls.h"

#include "ClickableWidget.h"
#include "Clipboard.h"
#include "QtString.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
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

QPlainTextEdit* Editor(const TControl* Memo) {
    return static_cast<QPlainTextEdit*>(Memo->Handle());
}

} // namespace

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, new TLabelWidget) {
    auto* Widget = static_cast<TLabelWidget*>(Handle());
    Widget->setTextFormat(Qt::PlainText);
    Widget->Clicked = [this] { Click(); };
}

void TLabel::CaptionChanged() {
    static_cast<QLabel*>(Handle())->setText(ToQString(Caption()));
}

TButton::TButton(TComponent* AOwner)
    : TControl(AOwner, new TButtonWidget) {
    auto* Widget = static_cast<QPushButton*>(Handle());
    Widget->setAutoDefault(false);
    QObject::connect(Widget, &QPushButton::clicked, [this] { Click(); });
}

void TButton::CaptionChanged() {
    static_cast<QPushButton*>(Handle())->setText(ToQString(Caption()));
}

TCheckBox::TCheckBox(TComponent* AOwner)
    : TControl(AOwner, new QCheckBox) {
    QObject::connect(static_cast<QCheckBox*>(Handle()), &QCheckBox::toggled, [this] { Click(); });
}

bool TCheckBox::Checked() const {
    return static_cast<QCheckBox*>(Handle())->isChecked();
}

void TCheckBox::SetChecked(bool Value) {
    static_cast<QCheckBox*>(Handle())->setChecked(Value);
}

void TCheckBox::SetAlignment(TLeftRight Value) {
    Handle()->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCheckBox::CaptionChanged() {
    static_cast<QCheckBox*>(Handle())->setText(ToQString(Caption()));
}

TMemo::TMemo(TComponent* AOwner)
    : TControl(AOwner, new QPlainTextEdit) {}

void TMemo::SetText(const String& Value) {
    FText = Value;
    Editor(this)->setPlainText(ToQString(FText));
}

void TMemo::SetLines(const std::vector<String>& Lines) {
    std::string Joined;
    for (const String& Line : Lines)
        Joined.append(Line.View()).append("\n");
    SetText(Joined);
}

void TMemo::SelectAll() {
    Editor(this)->selectAll();
}

String TMemo::SelText() const {
    const QTextCursor Cursor = Editor(this)->textCursor();
    if (Cursor.selectionStart() == 0 && Cursor.selectionEnd() >= static_cast<int>(FText.Length()))
        return FText;
    return FromQString(Cursor.selectedText());
}

void TMemo::CopyToClipboard() {
    const String Selection = SelText();
    if (!Selection.IsEmpty())
        SetClipboardText(SharedBytes(Selection));
}

void TMemo::SetReadOnly(bool Value) {
    Editor(this)->setReadOnly(Value);
}

void TMemo::SetWordWrap(bool Value) {
    Editor(this)->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle Value) {
    const bool Vertical = Value == ssVertical || Value == ssBoth;
    const bool Horizontal = Value == ssHorizontal || Value == ssBoth;
    Editor(this)->setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
    Editor(this)->setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetBorderStyle(bool Single) {
    Editor(this)->setFrameStyle(Single ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}
