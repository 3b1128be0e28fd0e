/*
 * Draws a push button by hand and turns mouse messages into clicks. The messages update the hot,
 * down and inside flags and invalidate the window, and the next WM_PAINT picks the edge and the
 * caption's place from those flags. FClick judges whether a press and its release make a click,
 * which is reported after the button has been let up.
 */
#include "Win32Buttons.h"

#include "Win32OwnerDraw.h"

#include <windowsx.h>

TWin32SpeedButton::TWin32SpeedButton(TWSControlEvents& Events)
    : TWin32Handle(Events, OwnClass(L"LoremFillerSpeedButton", CS_HREDRAW | CS_VREDRAW), 0) {}

void TWin32SpeedButton::SetFlat(bool Value) {
    FFlat = Value;
    Redraw();
}

void TWin32SpeedButton::ApplyCaption(const String& Value) {
    TWin32Control::ApplyCaption(Value);
    Redraw();
}

void TWin32SpeedButton::Redraw() {
    // Without a window there is nothing to repaint, and InvalidateRect given a null handle would
    // repaint every window on the screen.
    if (FWindow)
        InvalidateRect(FWindow, nullptr, TRUE);
}

void TWin32SpeedButton::Paint(HDC Dc) {
    EraseFace(Dc);
    RECT Client;
    GetClientRect(FWindow, &Client);
    // Dragged off while held, the button shows as up; dragged back, as down again.
    const bool Pressed = FDown && FInside;
    if (!FFlat)
        DrawFrameControl(Dc, &Client, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0));
    else if (Pressed)
        DrawEdge(Dc, &Client, BDR_SUNKENOUTER, BF_RECT);
    else if (FHot && IsWindowEnabled(FWindow))
        DrawEdge(Dc, &Client, BDR_RAISEDINNER, BF_RECT);
    RECT Text = Client;
    if (Pressed)
        OffsetRect(&Text, 1, 1);
    DrawCaption(Dc, FWindow, Text, FDrawFont, FCaption);
}

bool TWin32SpeedButton::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                      LRESULT& Result) {
    switch (Message) {
    // Paint fills the face itself, so erasing here as well would only flicker.
    case WM_ERASEBKGND:
        Result = 1;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT Paint;
        this->Paint(BeginPaint(FWindow, &Paint));
        EndPaint(FWindow, &Paint);
        return true;
    }
    case WM_MOUSEMOVE: {
        RECT Client;
        GetClientRect(FWindow, &Client);
        const bool Inside = PtInRect(&Client, {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
        if (!FHot || Inside != FInside) {
            // Leave tracking ends with each WM_MOUSELEAVE, so the first move after one asks for it
            // anew.
            if (!FHot) {
                TRACKMOUSEEVENT Track{sizeof Track, TME_LEAVE, FWindow, 0};
                TrackMouseEvent(&Track);
            }
            FHot = true;
            FInside = Inside;
            Redraw();
        }
        return true;
    }
    case WM_MOUSELEAVE:
        FHot = false;
        FInside = false;
        Redraw();
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        FDown = FInside = true;
        Redraw();
        FClick.Track(Window, Message, LParam);
        return true;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        const bool Clicked = FClick.Track(Window, Message, LParam);
        FDown = false;
        Redraw();
        // Told last, with FDown cleared, so a handler running its own message loop does not leave
        // the button pressed.
        if (Clicked)
            FEvents.Clicked();
        return true;
    }
    case WM_SETFONT:
        // DefWindowProc keeps no font for a window, so it is stored here for Paint and WM_GETFONT.
        FDrawFont = reinterpret_cast<HFONT>(WParam);
        if (LOWORD(LParam))
            Redraw();
        return true;
    case WM_GETFONT:
        Result = reinterpret_cast<LRESULT>(FDrawFont);
        return true;
    default:
        return TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
    }
}
