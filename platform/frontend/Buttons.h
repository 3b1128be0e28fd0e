#pragma once

#include "Controls.h"

// A tool-bar style button: never takes the focus; flat until the mouse is over it.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    void SetFlat(bool Value) { FButton->SetFlat(Value); }

protected:
    // The access key clicks it, and the focus stays where it is.
    bool AccessKeyPressed() override {
        Click();
        return true;
    }

private:
    TWSSpeedButton* FButton;
};
