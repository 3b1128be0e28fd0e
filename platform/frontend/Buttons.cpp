#include "Buttons.h"

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner) {
    auto Handle = WidgetSet().CreateSpeedButton(*this);
    FButton = Handle.get();
    SetHandle(std::move(Handle));
}
