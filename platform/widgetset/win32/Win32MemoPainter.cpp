/*
 * Maps bytes to characters through a table built on first use, and draws the host's fills and text
 * runs with GDI, taking each glyph's advance from the host.
 */
#include "Win32MemoPainter.h"

#include <cmath>

const TMemoCharTable& MemoChars() {
    static const TMemoCharTable Table = [] {
        TMemoCharTable Result;
        for (int Byte = 0; Byte < 256; ++Byte) {
            const char C = char(Byte);
            // The question mark stays if the conversion writes nothing.
            wchar_t W = L'?';
            MultiByteToWideChar(CP_ACP, 0, &C, 1, &W, 1);
            Result.Text[Byte] = W;
            Result.Shown[Byte] = wchar_t(MemoShownChar(char16_t(W)));
        }
        return Result;
    }();
    return Table;
}

void TGdiMemoPainter::Fill(double Left, int Top, double Width, int Height, TMemoInk Ink) {
    // Width is rounded apart from Left, so it stays the same wherever the box starts: 10.4 and 5.4
    // give 10 to 15.
    const int X = int(std::lround(Left));
    const RECT Rect{X, Top, X + int(std::lround(Width)), Top + Height};
    if (Ink == TMemoInk::Background) {
        HBRUSH Brush = CreateSolidBrush(FBackground);
        FillRect(FDc, &Rect, Brush);
        DeleteObject(Brush);
    } else {
        FillRect(FDc, &Rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
}

void TGdiMemoPainter::DrawRun(double X, int Top, std::string_view Chars, TMemoInk Ink) {
    SetTextColor(FDc, Ink == TMemoInk::HighlightedText ? GetSysColor(COLOR_HIGHLIGHTTEXT) : FInk);
    FShown.clear();
    FAdvances.clear();
    for (const char C : Chars) {
        // Without the cast, byte 0xE9 in a signed char would index at -23.
        FShown += MemoChars().Shown[static_cast<unsigned char>(C)];
        FAdvances.push_back(INT(FMemo.Advance(C)));
    }
    ExtTextOutW(FDc, int(std::lround(X)), Top, 0, nullptr, FShown.data(), UINT(FShown.size()),
                FAdvances.data());
}
