#pragma once

// Inside the Win32 widget set only: the form.

#include "Win32Handle.h"

// A top-level window whose close box reports Closed. It hands the front end the keys that a
// dialog's manager would take (PreTranslate, from the message loop): Tab and Shift+Tab, Alt
// with a letter, and Enter. The system's dialog manager is not used because it follows the
// stacking order of the windows, and here the controls made later lie on top.
class TWin32Form : public TWin32Handle<TWSForm> {
public:
    explicit TWin32Form(TWSControlEvents& Events);

    // Takes the client area's size only.
    void SetBounds(const TRect& Bounds) override;
    void SetBorderStyle(TBorderStyle Value) override;
    void SetStayOnTop(bool Value) override;
    void Show(bool Centred) override;
    void Close() override;

    // A message on its way to one of the form's windows: true when the form took it as a
    // dialog key.
    bool PreTranslate(const MSG& Message);

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;

private:
    // Gives the window the client area's size, in the middle of its screen when Centred.
    void ApplySize(bool Centred = false);
    void DpiChanged(int Dpi, const RECT& Suggested);

    int FClientWidth = 0;
    int FClientHeight = 0;
    // Whether the window has been given its size and place yet; until then what the window is
    // told (size, frame, stacking) is kept for the first showing, which does it in one move.
    bool FPlaced = false;
    bool FStayOnTop = false;
    HWND FSavedFocus = nullptr;
};
