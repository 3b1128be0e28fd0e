#include "Spin.h"

#include "Forms.h"
#include "QtString.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <limits>

class TSpinWidget : public QAbstractSpinBox {
    Q_OBJECT
    // Read by assistive technology, which asks a spin box for these by name.
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
    Q_PROPERTY(int minimum READ minimum CONSTANT)
    Q_PROPERTY(int maximum READ maximum CONSTANT)
    Q_PROPERTY(int stepSize READ stepSize CONSTANT)

public:
    explicit TSpinWidget(TSpinEdit* Owner)
        : FOwner(Owner) {
        lineEdit()->installEventFilter(this);
        QObject::connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinWidget::TextChanged);
    }
    QLineEdit* Editor() const { return lineEdit(); }

    void stepBy(int Steps) override { FOwner->Step(Steps); }

    int value() const { return FOwner->Value(); }
    int minimum() const {
        return FOwner->FMinValue == FOwner->FMaxValue ? std::numeric_limits<std::int32_t>::min()
                                                      : FOwner->FMinValue;
    }
    int maximum() const {
        return FOwner->FMinValue == FOwner->FMaxValue ? std::numeric_limits<std::int32_t>::max()
                                                      : FOwner->FMaxValue;
    }
    int stepSize() const { return FOwner->FIncrement; }

Q_SIGNALS:
    void valueChanged(int Value);

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

    // Typing takes digits, signs and the decimal separator only; anything else (Enter
    // too) is refused with a beep. Control characters, and so pasting, pass.
    // Text composed by an input method is typed text too; it goes to the line edit itself.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == lineEdit() && Event->type() == QEvent::InputMethod) {
            auto* Composed = static_cast<QInputMethodEvent*>(Event);
            if (Refused(Composed->commitString())) {
                QApplication::beep();
                Composed->setCommitString(QString());
            }
        }
        return QAbstractSpinBox::eventFilter(Watched, Event);
    }

    void keyPressEvent(QKeyEvent* Event) override {
        switch (Event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            QApplication::beep();
            Event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            Event->ignore();
            return;
        default:
            break;
        }
        const QString Typed = Event->text();
        // A chord with Alt or Ctrl is an access key or a shortcut, never typed text: the
        // editor sees the key without the text that X11 gives it (Alt+A brings "a").
        if (!Typed.isEmpty() &&
            Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            QKeyEvent Chord(Event->type(), Event->key(), Event->modifiers(),
                            Event->nativeScanCode(), Event->nativeVirtualKey(),
                            Event->nativeModifiers(), QString(), Event->isAutoRepeat(),
                            Event->count());
            QAbstractSpinBox::keyPressEvent(&Chord);
            Event->setAccepted(Chord.isAccepted());
            return;
        }
        if (Refused(Typed)) {
            QApplication::beep();
            Event->accept();
            return;
        }
        QAbstractSpinBox::keyPressEvent(Event);
    }

private:
    void TextChanged() {
        FOwner->Change();
        // Announced after the change handler, which may correct the value; a correction
        // made inside it has been announced already.
        const int Value = value();
        if (Value == FAnnounced)
            return;
        FAnnounced = Value;
        QAccessibleValueChangeEvent Event(this, Value);
        QAccessible::updateAccessibility(&Event);
        Q_EMIT valueChanged(Value);
    }

    // Control characters pass: X11 gives Delete the text U+007F and BackSpace U+0008.
    static bool Refused(const QString& Typed) {
        const QString Separator = QLocale().decimalPoint();
        for (const char32_t C : Typed.toUcs4())
            if (QChar::isPrint(C) && !(C >= U'0' && C <= U'9') && C != U'+' && C != U'-' &&
                Separator != QString::fromUcs4(&C, 1))
                return true;
        return false;
    }

    TSpinEdit* FOwner;
    int FAnnounced = 0;
};

TSpinEdit::TSpinEdit(TComponent* AOwner)
    : TControl(AOwner, new TSpinWidget(this)) {}

namespace {
TSpinWidget* Spin(const TControl* Control) {
    return static_cast<TSpinWidget*>(Control->Handle());
}
} // namespace

String TSpinEdit::Text() const {
    return FromQString(Spin(this)->Editor()->text());
}

std::int32_t TSpinEdit::Value() const {
    std::int32_t Result;
    return TryStrToInt(Text().View(), Result) ? Result : FMinValue;
}

std::int32_t TSpinEdit::CheckValue(std::int32_t NewValue) const {
    if (FMaxValue == FMinValue)
        return NewValue;
    return NewValue < FMinValue ? FMinValue : NewValue > FMaxValue ? FMaxValue : NewValue;
}

void TSpinEdit::SetValue(std::int32_t NewValue) {
    Spin(this)->Editor()->setText(ToQString(IntToStr(CheckValue(NewValue))));
}

void TSpinEdit::Step(int Steps) {
    // Plain 32-bit arithmetic: stepping past the largest value wraps around.
    const auto Delta = static_cast<std::uint32_t>(FIncrement) * static_cast<std::uint32_t>(Steps);
    SetValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(Value()) + Delta));
}

void TSpinEdit::Change() {
    Application->Dispatch(OnChange, this);
}

#include "Spin.moc"
