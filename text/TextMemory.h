#pragma once

#include "String.h"

#include <cstddef>
#include <string_view>

// Where long texts live. A platform may give them memory that another process can map too
// (Allocate), and make a long fill text by mapping one block of the repeated source again and
// again (RepeatFill); either may decline a text, which then goes to the heap and is written.
struct TTextMemory {
    // The characters of a String::Build of Length: nothing leaves the string to the heap, a
    // throw fails the Build.
    String::TAllocator Allocate = nullptr;
    // The text GenerateFillText(Source, Length) writes, or an empty string to leave it to the
    // write (a short text, or no memory for the mapping).
    String (*RepeatFill)(std::string_view Source, std::size_t Length) = nullptr;
};

// The process's text memory, which String::Build and GenerateFillText use unless given one:
// the heap's until the application sets up its platform's, once, as it starts.
const TTextMemory& ProcessTextMemory();
void SetProcessTextMemory(const TTextMemory& Memory);
