#pragma once

#include "Controls.h"

#include <cstdint>

// A number box with up and down arrows. Its value is its text, read by TryStrToInt;
// a text that does not convert reads as MinValue. When MinValue equals MaxValue the
// value is not limited.
class TSpinEdit : public TControl, protected TWSSpinEditEvents {
public:
    explicit TSpinEdit(TComponent* AOwner);

    String Text() const { return FSpin->Text(); }
    std::int32_t Value() const;
    void SetValue(std::int32_t NewValue);
    void SetMinValue(std::int32_t Value);
    void SetMaxValue(std::int32_t Value);
    void SetIncrement(std::int32_t Value);

    // Runs on every change of the text, the program's own changes included.
    TNotifyEvent OnChange;

    bool TabStop() const override { return true; }

    // Typing takes digits, signs and the decimal separator only; control characters pass.
    static bool Refuses(std::u32string_view Typed, std::u32string_view DecimalSeparator);

private:
    std::int32_t CheckValue(std::int32_t NewValue) const;
    void UpdateAccessibleValue();

    void Changed() override;
    bool TypingRefused(std::u32string_view Typed) override;
    void Stepped(int Steps) override;

    TWSSpinEdit* FSpin;
    std::int32_t FMinValue = 0;
    std::int32_t FMaxValue = 0;
    std::int32_t FIncrement = 1;
};
