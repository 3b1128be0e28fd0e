// Reads the clipboard's plain text (CF_TEXT) as a Windows program pastes it and compares it,
// byte for byte, with the program's fill text of AMOUNT characters: clipboard_read_fill AMOUNT.
// Prints what it read ("none", or the length and "whole" or the first position that differs)
// and ends with 0 when it read the text whole, 1 when it read no text, 3 when it read another.
// The comparison is made in place: a reader of the largest texts has room for one copy only.
#include "SourceText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The first position where Block differs from the fill text of Amount characters; Amount
// when it is that text.
std::size_t FirstDifference(std::string_view Block, std::size_t Amount) {
    if (Block.size() != Amount)
        return std::min(Block.size(), Amount);
    const std::size_t Period = SourceText.size();
    for (std::size_t At = 0; At + 1 < Amount; At += Period) {
        const std::size_t Length = std::min(Period, Amount - 1 - At);
        if (Block.substr(At, Length) != SourceText.substr(0, Length))
            for (std::size_t I = 0; I < Length; ++I)
                if (Block[At + I] != SourceText[I])
                    return At + I;
    }
    return Amount > 0 && Block.back() != '.' ? Amount - 1 : Amount;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::size_t Amount = std::strtoull(argv[1], nullptr, 10);
    for (int Try = 0; !OpenClipboard(nullptr); ++Try) {
        if (Try == 100)
            return 2;
        Sleep(10);
    }
    int Status = 1;
    std::size_t Length = 0, Difference = 0;
    if (HANDLE Data = GetClipboardData(CF_TEXT)) {
        if (const auto* Chars = static_cast<const char*>(GlobalLock(Data))) {
            const std::string_view Block(Chars, GlobalSize(Data));
            const std::string_view Text = Block.substr(0, Block.find('\0'));
            Length = Text.size();
            Difference = FirstDifference(Text, Amount);
            Status = Difference == Amount ? 0 : 3;
            GlobalUnlock(Data);
        }
    }
    CloseClipboard();
    if (Status == 1)
        std::printf("none\n");
    else if (Status == 0)
        std::printf("%zu whole\n", Length);
    else
        std::printf("%zu differs at %zu\n", Length, Difference);
    return Status;
}
