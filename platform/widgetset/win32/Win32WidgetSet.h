#pragma once

// The Win32 widget set: the front end's controls as windows of the system's classes (and a
// few of our own), and the application's services (message loop, error box, cursor,
// clipboard) from the Win32 API.

#include "WidgetSet.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class TWin32Control;

class TWin32WidgetSet final : public TWidgetSet {
public:
    TWin32WidgetSet();
    ~TWin32WidgetSet();

    std::unique_ptr<TWSForm> CreateForm(TWSControlEvents& Events) override;
    std::unique_ptr<TWSPanel> CreatePanel(TWSControlEvents& Events) override;
    std::unique_ptr<TWSControl> CreateLabel(TWSControlEvents& Events) override;
    std::unique_ptr<TWSControl> CreateButton(TWSControlEvents& Events) override;
    std::unique_ptr<TWSSpeedButton> CreateSpeedButton(TWSControlEvents& Events) override;
    std::unique_ptr<TWSCheckBox> CreateCheckBox(TWSControlEvents& Events) override;
    std::unique_ptr<TWSRadioGroup> CreateRadioGroup(TWSControlEvents& Events) override;
    std::unique_ptr<TWSSpinEdit> CreateSpinEdit(TWSSpinEditEvents& Events) override;
    std::unique_ptr<TWSMemo> CreateMemo(TWSMemoEvents& Events) override;

    void Initialize(int& Argc, char** Argv, TWSApplicationEvents& Events) override;
    void Finalize() override;
    void SetTitle(const String& Title) override;
    void Run() override;
    void Quit() override;
    void ShowErrorBox(const String& Caption, const String& Text, TWSControl* Owner) override;
    void SetCursor(TCursor Cursor) override;
    void SetClipboardText(const String& Text) override;
    int TextHeight(const TFont& Font) override;
    std::u32string DecimalSeparator() override;

    // For the handles: the application, which hears of the widget set's own errors.
    TWSApplicationEvents* Events() const { return FEvents; }
    // Whether the hourglass is up; the windows show it while the pointer is over them.
    bool Busy() const { return FBusy; }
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
    // Every control there is, in the order they were made (TWin32Control keeps the list).
    std::vector<TWin32Control*>& Controls() { return FControls; }

private:
    TWSApplicationEvents* FEvents = nullptr;
    bool FBusy = false;
    HCURSOR FCursorBefore = nullptr;
    int FDpi = 96;
    HWND FParking = nullptr;
    // Every font made, by face, height in pixels and weight; the desktop's by pixels per inch.
    std::map<std::tuple<std::wstring, int, bool>, HFONT> FFonts;
    std::map<int, HFONT> FDefaultFonts;
    std::vector<TWin32Control*> FControls;
};

TWin32WidgetSet& Win32WidgetSet();
