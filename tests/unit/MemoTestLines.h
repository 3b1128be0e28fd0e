#pragma once

// The memo's parts without a display: every character 1 pixel wide and lines 1 pixel high, so
// that a view of C x R pixels (plus the margins) holds lines of C characters, R of them.

#include "MemoLines.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace MemoTest {

constexpr int Margin = TMemoLines::LeftMargin;

inline TMemoLines MakeLines(std::string_view Text, int Columns, int Rows, bool Wrap = true) {
    std::array<double, 256> Advances;
    Advances.fill(1);
    TMemoLines Lines;
    Lines.SetMetrics(Advances, 1);
    Lines.SetWordWrap(Wrap);
    Lines.SetViewSize(Columns + Margin, Rows + TMemoLines::TopMargin);
    Lines.SetText(Text);
    Lines.EnsureLayout();
    return Lines;
}

// The point on character Column of the row Row on screen.
inline TMemoPoint At(int Column, int Row) {
    return {Margin + Column, TMemoLines::TopMargin + Row};
}

// Words of 1 to 9 letters; with Breaks, a line break after every 17th word.
inline std::string Words(std::size_t Bytes, bool Breaks) {
    std::string Text;
    Text.reserve(Bytes + 16);
    for (std::size_t Word = 0; Text.size() < Bytes; ++Word) {
        Text.append(1 + (Word * 7 + Word / 5) % 9, char('a' + Word % 26));
        Text += Breaks && Word % 17 == 16 ? '\n' : ' ';
    }
    Text.resize(Bytes);
    return Text;
}

// Words all of one length: three to a line of 12 columns, so wrapping from a word start found
// some way back may group them differently from the lines already known.
inline std::string EqualWords(std::size_t Bytes) {
    std::string Text;
    while (Text.size() < Bytes)
        Text += "abc ";
    Text.resize(Bytes);
    return Text;
}

inline std::vector<TMemoPos> Starts(std::initializer_list<TMemoPos> List) {
    return List;
}

} // namespace MemoTest
