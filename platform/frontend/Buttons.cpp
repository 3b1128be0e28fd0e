/*
 * Has the widget set create the button, kept in FButton.
 */
#include "Buttons.h"

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner) {
    FButton = TakeHandle(WidgetSet().CreateSpeedButton(*this));
}
