#pragma once

// Inside the Win32 widget set only: what the controls' windows share, which the widget set sets
// up: the pixels per inch and the fonts for them, the hidden window for controls without a
// parent, the hourglass, and the application that hears of errors.

#include "WidgetSet.h"

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

class TWin32Display {
public:
    TWin32Display() = default;
    TWin32Display(const TWin32Display&) = delete;
    TWin32Display& operator=(const TWin32Display&) = delete;

    // The application, which hears of the widget set's own errors.
    TWSApplicationEvents* Events() const { return FEvents; }
    void SetEvents(TWSApplicationEvents* Value) { FEvents = Value; }
    // Whether the hourglass is up; the windows show it while the pointer is over them.
    bool Busy() const { return FBusy; }
    void SetBusy(bool Value) { FBusy = Value; }
    // The font for a layout font at the current pixels per inch, kept to the end.
    HFONT Font(const TFont& Value);
    // The desktop's font, for controls that are given none.
    HFONT DefaultFont();
    // Pixels per inch now; the layout's coordinates are for 96.
    int Dpi() const { return FDpi; }
    void SetDpi(int Value) { FDpi = Value; }
    int Scale(int Pixels) const { return MulDiv(Pixels, FDpi, 96); }
    // The hidden window that holds controls without a parent.
    HWND ParkingWindow();
    // Lets go of the fonts and the hidden window.
    void Release();

private:
    TWSApplicationEvents* FEvents = nullptr;
    bool FBusy = false;
    int FDpi = 96;
    HWND FParking = nullptr;
    // Every font made, by face, height in pixels and weight; the desktop's by pixels per inch.
    std::map<std::tuple<std::wstring, int, bool>, HFONT> FFonts;
    std::map<int, HFONT> FDefaultFonts;
};

TWin32Display& Win32Display();

// Window procedures let no exception out: one that reaches the widget set's own code is
// the application's to show.
void ReportError();
