#pragma once

// Inside the Win32 widget set only: the spin edit.

#include "Win32Handle.h"

#include <string>

// An edit field with an up-down control beside it, in a window of our own that holds both.
// Typed characters go to the front end's rule; the arrow keys and the arrows step through
// it, with no limits of the up-down's own.
class TWin32SpinEdit : public TWin32Handle<TWSSpinEdit> {
public:
    explicit TWin32SpinEdit(TWSSpinEditEvents& Events);

    String Text() const override;
    void SetText(const String& Value) override;
    // Assistive technology reads the value as the field's text; the limits would be an
    // annotation, which Wine does not keep (see SetAccessibleName).
    void SetAccessibleValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

    // The field takes the focus with the whole number selected, so that typing replaces it.
    void Focus() override;

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;
    void ApplyBounds(const RECT& Pixels) override;
    void ApplyEnabled(bool Value) override;
    // The outer window with the field and the arrows in it.
    HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) override;

private:
    TWSSpinEditEvents& FSpinEvents;
    HWND FEdit = nullptr;
    HWND FArrows = nullptr;
    // The text the field is to be made with, until it is made.
    std::wstring FPendingText;
    wchar_t FHighSurrogate = 0;
};
