#include "FillText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

String GenerateFillText(std::string_view Source, std::int32_t Amount) {
    return GenerateFillText(Source, Amount, ProcessTextMemory());
}

String GenerateFillText(std::string_view Source, std::int32_t Amount, const TTextMemory& Memory) {
    if (Amount <= 0)
        return {};
    if (Source.empty())
        throw std::invalid_argument("The source text is empty");
    const auto Length = static_cast<std::size_t>(Amount);
    if (Memory.RepeatFill)
        if (String Text = Memory.RepeatFill(Source, Length); !Text.IsEmpty())
            return Text;
    return String::Build(Memory.Allocate, Length, [&](char* Out) {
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

bool ForEachFillTextPiece(std::string_view Source, std::int32_t Amount, std::size_t PieceSize,
                          const std::function<bool(std::string_view)>& Write) {
    if (Amount <= 0)
        return true;
    if (Source.empty())
        throw std::invalid_argument("The source text is empty");
    // The text is Source over and over up to its last character: every whole-Source stretch
    // of it is the same block, and from a multiple of Source on the rest is the fill text
    // of what is left.
    const std::size_t Copies = std::max<std::size_t>(1, PieceSize / Source.size());
    const std::size_t BlockSize = Copies * Source.size();
    std::size_t Left = static_cast<std::size_t>(Amount);
    if (Left > BlockSize) {
        // One character more than the block, so that the period falls outside it.
        const String Block = GenerateFillText(Source, std::int32_t(BlockSize + 1));
        const std::string_view Whole = Block.View().substr(0, BlockSize);
        for (; Left > BlockSize; Left -= BlockSize)
            if (!Write(Whole))
                return false;
    }
    const String Tail = GenerateFillText(Source, std::int32_t(Left));
    return Write(Tail.View());
}
