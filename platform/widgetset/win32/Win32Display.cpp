#include "Win32Display.h"

#include "Win32String.h"

TWin32Display& Win32Display() {
    static TWin32Display Display;
    return Display;
}

void ReportError() {
    try {
        if (TWSApplicationEvents* Events = Win32Display().Events())
            Events->HandleException(std::current_exception());
    } catch (...) {
        // Not even the report could be made; the program carries on.
    }
}

HFONT TWin32Display::Font(const TFont& Value) {
    if (Value.Name.IsEmpty() && Value.Height == 0 && !Value.Bold)
        return DefaultFont();
    const std::wstring Name = ToWide(Value.Name.View());
    // A negative height is the characters' own height, a positive one the cell's, as
    // CreateFont takes them.
    const int Height = Scale(Value.Height);
    auto [Entry, New] = FFonts.try_emplace({Name, Height, Value.Bold}, nullptr);
    if (New) {
        NONCLIENTMETRICSW Metrics{};
        Metrics.cbSize = sizeof Metrics;
        SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0,
                                   UINT(FDpi));
        LOGFONTW Font = Metrics.lfMessageFont;
        if (!Name.empty())
            lstrcpynW(Font.lfFaceName, Name.c_str(), LF_FACESIZE);
        if (Height != 0)
            Font.lfHeight = Height;
        Font.lfWeight = Value.Bold ? FW_BOLD : FW_NORMAL;
        Entry->second = CreateFontIndirectW(&Font);
    }
    return Entry->second;
}

HFONT TWin32Display::DefaultFont() {
    HFONT& Font = FDefaultFonts[FDpi];
    if (!Font) {
        NONCLIENTMETRICSW Metrics{};
        Metrics.cbSize = sizeof Metrics;
        SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0,
                                   UINT(FDpi));
        Font = CreateFontIndirectW(&Metrics.lfMessageFont);
    }
    return Font;
}

HWND TWin32Display::ParkingWindow() {
    // A message-only window: a top-level window of its own would cost Wine an X window.
    if (!FParking)
        FParking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    return FParking;
}

void TWin32Display::Release() {
    if (FParking)
        DestroyWindow(FParking);
    FParking = nullptr;
    for (auto& [Key, Font] : FFonts)
        DeleteObject(Font);
    FFonts.clear();
    for (auto& [Dpi, Font] : FDefaultFonts)
        DeleteObject(Font);
    FDefaultFonts.clear();
}
