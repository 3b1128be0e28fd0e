#include "FillText.h"

#include <cstring>
#include <stdexcept>

namespace {

TFillRepeater Repeater = nullptr;

} // namespace

void SetFillRepeater(TFillRepeater Value) {
    Repeater = Value;
}

String GenerateFillText(std::string_view Source, std::int32_t Amount) {
    if (Amount <= 0)
        return {};
    if (Source.empty())
        throw std::invalid_argument("The source text is empty");
    const auto Length = static_cast<std::size_t>(Amount);
    if (Repeater)
        if (String Text = Repeater(Source, Length); !Text.IsEmpty())
            return Text;
    return String::Build(Length, [&](char* Out) {
        // One pass: whole copies of the source, then the start of one more.
        char* Next = Out;
        for (std::size_t Left = Length; Left > 0;) {
            const std::size_t Chunk = Left < Source.size() ? Left : Source.size();
            std::memcpy(Next, Source.data(), Chunk);
            Next += Chunk;
            Left -= Chunk;
        }
        Out[Length - 1] = '.';
    });
}
