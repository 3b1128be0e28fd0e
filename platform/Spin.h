#pragma once

#include "Controls.h"

#include <cstdint>

// A number box with up and down arrows. Its value is its text, read by TryStrToInt;
// a text that does not convert reads as MinValue. When MinValue equals MaxValue the
// value is not limited.
class TSpinEdit : public TControl {
public:
    explicit TSpinEdit(TComponent* AOwner);

    String Text() const;
    std::int32_t Value() const;
    void SetValue(std::int32_t NewValue);
    void SetMinValue(std::int32_t Value) { FMinValue = Value; }
    void SetMaxValue(std::int32_t Value) { FMaxValue = Value; }
    void SetIncrement(std::int32_t Value) { FIncrement = Value; }

    // Runs on every change of the text, the program's own changes included.
    TNotifyEvent OnChange;

private:
    std::int32_t CheckValue(std::int32_t NewValue) const;
    void Step(int Steps);
    void Change();

    std::int32_t FMinValue = 0;
    std::int32_t FMaxValue = 0;
    std::int32_t FIncrement = 1;

    friend class TSpinWidget;
};
