#pragma once

// How the Windows memo shows its bytes and draws for its host with GDI.

#include "MemoHost.h"

#include <windows.h>

#include <string>
#include <vector>

// Each byte's character in the ANSI code page, as other programs read the text from the
// clipboard; and as it is shown, with line breaks and other control characters as spaces.
struct TMemoCharTable {
    wchar_t Text[256];
    wchar_t Shown[256];
};

const TMemoCharTable& MemoChars();

// Draws for the host with GDI, in whole pixels, each character at the advance the host counts.
// The caret is the system's.
class TGdiMemoPainter final : public TMemoPainter {
public:
    TGdiMemoPainter(HDC Dc, COLORREF Background, COLORREF Ink, const TMemoHost& Memo)
        : FDc(Dc)
        , FBackground(Background)
        , FInk(Ink)
        , FMemo(Memo) {}

    void Fill(double Left, int Top, double Width, int Height, TMemoInk Ink) override;
    void DrawRun(double X, int Top, std::string_view Chars, TMemoInk Ink) override;
    void DrawCaret(const TMemoRect&) override {}

private:
    HDC FDc;
    COLORREF FBackground;
    COLORREF FInk;
    const TMemoHost& FMemo;
    std::wstring FShown;
    std::vector<INT> FAdvances;
};
