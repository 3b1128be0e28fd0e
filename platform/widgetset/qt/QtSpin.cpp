/*
 * Runs a spin box that leaves the meaning of its text to the front end. Typed text comes as keys
 * through keyPressEvent or as input method commits through eventFilter, and both ask Refused
 * before the line edit takes it. The value and limits kept here serve assistive technology alone
 * and change only through SetAccessibleValue.
 */
#include "QtSpin.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

TSpinWidget::TSpinWidget(TWSSpinEditEvents& Events)
    : FEvents(Events) {
    lineEdit()->installEventFilter(this);
    // textChanged also fires for text set by the program, so SetText raises Changed when the text
    // differs.
    QObject::connect(lineEdit(), &QLineEdit::textChanged, this, [this] { FEvents.Changed(); });
}

void TSpinWidget::SetAccessibleValue(std::int32_t Value, std::int32_t Min, std::int32_t Max,
                                     std::int32_t Step) {
    FMinimum = Min;
    FMaximum = Max;
    FStep = Step;
    // The limits are stored before this test: a new Max with the same Value is kept, but nothing
    // is announced.
    if (Value == FValue)
        return;
    FValue = Value;
    QAccessibleValueChangeEvent Event(this, Value);
    QAccessible::updateAccessibility(&Event);
    Q_EMIT valueChanged(Value);
}

bool TSpinWidget::Refused(const QString& Typed) const {
    // UCS-4 makes a character beyond U+FFFF one element rather than two surrogates. Arrow keys ask
    // with an empty text and Backspace with its control character, so the rule has to pass both
    // for them to work.
    const QList<uint> Characters = Typed.toUcs4();
    return FEvents.TypingRefused(std::u32string(Characters.begin(), Characters.end()));
}

// Text composed by an input method is typed text too; it goes to the line edit itself.
bool TSpinWidget::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == lineEdit() && Event->type() == QEvent::InputMethod) {
        auto* Composed = static_cast<QInputMethodEvent*>(Event);
        if (Refused(Composed->commitString())) {
            QApplication::beep();
            // Only the commit is dropped; the event still reaches the line edit, which updates its
            // composition.
            Composed->setCommitString(QString());
        }
    }
    return QAbstractSpinBox::eventFilter(Watched, Event);
}

void TSpinWidget::keyPressEvent(QKeyEvent* Event) {
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QApplication::beep();
        // Accepted, so that Enter does not rise to the form and its DialogKey.
        Event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Ignored, so that the key rises to the parent; Qt's spin box would step by ten.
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
        QKeyEvent Chord(Event->type(), Event->key(), Event->modifiers(), Event->nativeScanCode(),
                        Event->nativeVirtualKey(), Event->nativeModifiers(), QString(),
                        Event->isAutoRepeat(), Event->count());
        QAbstractSpinBox::keyPressEvent(&Chord);
        // Qt looks at the original event to decide whether the parent gets the key, so the copy's
        // answer is carried back.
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

TQtSpinEdit::TQtSpinEdit(TWSSpinEditEvents& Events)
    : TQtHandle(new TSpinWidget(Events), Events) {}

String TQtSpinEdit::Text() const {
    return FromQString(Widget()->Editor()->text());
}

void TQtSpinEdit::SetText(const String& Value) {
    Widget()->Editor()->setText(ToQString(Value));
}

void TQtSpinEdit::SetAccessibleValue(std::int32_t Value, std::int32_t Min, std::int32_t Max,
                                     std::int32_t Step) {
    Widget()->SetAccessibleValue(Value, Min, Max, Step);
}
