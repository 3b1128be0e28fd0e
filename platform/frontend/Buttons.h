#pragma once

#include "Controls.h"

// A tool-bar style button: never takes the focus; flat until the mouse is over it.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    void SetFlat(bool Value) { FButton->SetFlat(Value); }

private:
    TWSSpeedButton* FButton;
};
