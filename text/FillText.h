#pragma once

#include "String.h"
#include "TextMemory.h"

#include <cstdint>
#include <functional>
#include <string_view>

// The first Amount characters of Source repeated end to end, with the last one
// replaced by a period; empty for Amount <= 0. Source must not be empty. The text is made in
// Memory, or, where none is given, in the process's text memory.
String GenerateFillText(std::string_view Source, std::int32_t Amount, const TTextMemory& Memory);
String GenerateFillText(std::string_view Source, std::int32_t Amount);

// GenerateFillText(Source, Amount) handed to Write in order, in pieces of about PieceSize
// characters (at least one whole Source), for a writer that need not hold the whole text:
// every piece is made by GenerateFillText. Stops at the first false from Write and returns
// false then.
bool ForEachFillTextPiece(std::string_view Source, std::int32_t Amount, std::size_t PieceSize,
                          const std::function<bool(std::string_view)>& Write);
