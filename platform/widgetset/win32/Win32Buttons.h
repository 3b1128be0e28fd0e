#pragma once

// Inside the Win32 widget set only: speed buttons.

#include "Win32Handle.h"
#include "Win32OwnerDraw.h"

// A button of our own drawing that never takes the focus: clicking it leaves the focus
// where it was, and Tab passes it by. Flat, it shows its edge only while the mouse is over it.
class TWin32SpeedButton : public TWin32Handle<TWSSpeedButton> {
public:
    explicit TWin32SpeedButton(TWSControlEvents& Events);
    void SetFlat(bool Value) override;

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;
    void ApplyCaption(const String& Value) override;

private:
    void Paint(HDC Dc);
    void Redraw();

    bool FFlat = false;
    bool FHot = false;    // the mouse is over it
    bool FDown = false;   // the left button went down on it and is held
    bool FInside = false; // and the mouse is over it still
    HFONT FDrawFont = nullptr;
    TWin32Click FClick;
};
