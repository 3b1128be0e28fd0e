/*
 * Wraps a QToolButton as a speed button that takes no keyboard focus and reports its clicks.
 */
#include "QtButtons.h"

TQtSpeedButton::TQtSpeedButton(TWSControlEvents& Events)
    : TQtHandle(new QToolButton, Events) {
    Widget()->setFocusPolicy(Qt::NoFocus);
    // Events is captured by reference and must outlive the button.
    QObject::connect(Widget(), &QToolButton::clicked, [&Events] { Events.Clicked(); });
}

void TQtSpeedButton::SetCaption(const String& Value) {
    Widget()->setText(ToQString(Value));
}

void TQtSpeedButton::SetFlat(bool Value) {
    Widget()->setAutoRaise(Value);
}
