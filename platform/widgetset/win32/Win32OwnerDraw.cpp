/*
 * Draws a control's caption and recognises clicks from raw mouse messages. A press sets FPressed
 * and captures the mouse, so that a release outside the window still arrives; losing the capture
 * cancels the press. Take wraps Track and reports each finished click.
 */
#include "Win32OwnerDraw.h"

#include "Win32String.h"

#include <string>

void DrawCaption(HDC Dc, HWND Window, RECT Area, HFONT Font, const String& Caption) {
    const std::wstring Text = ToWide(Caption.View());
    HGDIOBJ Old = SelectObject(Dc, Font);
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, GetSysColor(IsWindowEnabled(Window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(Dc, Text.c_str(), int(Text.size()), &Area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(Dc, Old);
}

bool TWin32Click::Track(HWND Window, UINT Message, LPARAM LParam) {
    switch (Message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        FPressed = true;
        SetCapture(Window);
        return false;
    case WM_LBUTTONUP: {
        // Copied first, because ReleaseCapture sends WM_CAPTURECHANGED, whose case below clears
        // FPressed.
        const bool Pressed = FPressed;
        FPressed = false;
        if (GetCapture() == Window)
            ReleaseCapture();
        RECT Client;
        GetClientRect(Window, &Client);
        // With the mouse captured, coordinates can be negative: a low word of 0xFFFB must read as
        // -5, not 65531.
        const POINT At{short(LOWORD(LParam)), short(HIWORD(LParam))};
        return Pressed && PtInRect(&Client, At);
    }
    case WM_CAPTURECHANGED:
        FPressed = false;
        return false;
    default:
        return false;
    }
}

bool TWin32Click::Take(HWND Window, UINT Message, LPARAM LParam, TWSControlEvents& Events) {
    switch (Message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (Track(Window, Message, LParam))
            Events.Clicked();
        return true;
    default:
        return false;
    }
}
