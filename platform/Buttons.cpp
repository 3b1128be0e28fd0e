/*
 * Puts a QToolButton behind the TControl interface: the widget's clicks run Click, and caption
 * changes become its text.
 */
#include "Buttons.h"

#include "QtString.h"

#include <QToolButton>

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, new QToolButton) {
    auto* Widget = static_cast<QToolButton*>(Handle());
    // Clicking the button leaves the keyboard focus with the control that had it.
    Widget->setFocusPolicy(Qt::NoFocus);
    QObject::connect(Widget, &QToolButton::clicked, [this] { Click(); });
}

void TSpeedButton::SetFlat(bool Value) {
    static_cast<QToolButton*>(Handle())->setAutoRaise(Value);
}

void TSpeedButton::CaptionChanged() {
    static_cast<QToolButton*>(Handle())->setText(ToQString(Caption()));
}
