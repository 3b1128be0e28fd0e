#include "Spin.h"

#include "Forms.h"

#include <limits>

TSpinEdit::TSpinEdit(TComponent* AOwner)
    : TControl(AOwner) {
    FSpin = TakeHandle(WidgetSet().CreateSpinEdit(*this));
    UpdateAccessibleValue();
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
    FSpin->SetText(IntToStr(CheckValue(NewValue)));
}

void TSpinEdit::SetMinValue(std::int32_t Value) {
    FMinValue = Value;
    UpdateAccessibleValue();
}

void TSpinEdit::SetMaxValue(std::int32_t Value) {
    FMaxValue = Value;
    UpdateAccessibleValue();
}

void TSpinEdit::SetIncrement(std::int32_t Value) {
    FIncrement = Value;
    UpdateAccessibleValue();
}

void TSpinEdit::UpdateAccessibleValue() {
    // Equal bounds mean no limits.
    const bool Limited = FMinValue != FMaxValue;
    FSpin->SetAccessibleValue(
        Value(), Limited ? FMinValue : std::numeric_limits<std::int32_t>::min(),
        Limited ? FMaxValue : std::numeric_limits<std::int32_t>::max(), FIncrement);
}

void TSpinEdit::Changed() {
    Application->Dispatch(OnChange, this);
    // Told after the change handler, which may correct the value.
    UpdateAccessibleValue();
}

namespace {

// C0 and C1 control characters and Delete: editing keys, never text (X11 gives Delete the
// text U+007F and BackSpace U+0008), whichever widget set hands them on.
bool IsControlCharacter(char32_t C) {
    return C < 0x20 || (C >= 0x7f && C < 0xa0);
}

} // namespace

bool TSpinEdit::Refuses(std::u32string_view Typed, std::u32string_view DecimalSeparator) {
    for (const char32_t C : Typed) {
        if (!IsControlCharacter(C) && !(C >= U'0' && C <= U'9') && C != U'+' && C != U'-' &&
            DecimalSeparator != std::u32string_view(&C, 1))
            return true;
    }
    return false;
}

bool TSpinEdit::TypingRefused(std::u32string_view Typed) {
    return Refuses(Typed, WidgetSet().DecimalSeparator());
}

void TSpinEdit::Stepped(int Steps) {
    // Plain 32-bit arithmetic: stepping past the largest value wraps around.
    const auto Delta = static_cast<std::uint32_t>(FIncrement) * static_cast<std::uint32_t>(Steps);
    SetValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(Value()) + Delta));
}
