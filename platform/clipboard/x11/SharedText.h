#pragma once

// Long texts in memory that another process can map, so that the
// process keeping the clipboard after the program has ended shares the text rather than copying
// it. Each text lives in a memory file of its own (memfd), which a descriptor hands on.

#include "String.h"

#include <cstddef>
#include <memory>
#include <string_view>

// String's allocator: a memory file for Length characters from a length worth sharing on (64 MiB);
// below it, from 1 MiB, an anonymous mapping of the string's own with its pages in place; nothing
// for a short string, or where the memory cannot be had (the heap then takes the string).
std::shared_ptr<char> AllocateSharedText(std::size_t Length);

// The fill repeater of the text memory on Linux: from the length of the repeated source's block
// on, the first time, a text mapped from that block (RepeatedText.h); once the block is made, any
// text from a megabyte on. Empty below, or where the block or the mapping cannot be had.
String RepeatFillText(std::string_view Source, std::size_t Length);

// A descriptor of a memory file that holds Size bytes at Offset: in place, or, where BlockSize
// is not 0, at Offset of the text of Length characters that repeats its first BlockSize bytes
// (MapRepeated).
struct TSharedBytes {
    int Fd = -1; // the caller's to close; -1 where none could be made
    std::size_t Offset = 0;
    std::size_t BlockSize = 0;
    std::size_t Length = 0;
};

// The memory file that holds the Size bytes at Data, which Keep keeps alive, sealed against
// writing, growing and shrinking: the one they were allocated in, or a new one with a copy of
// them where they live elsewhere (a text in the program's own memory).
TSharedBytes ShareBytes(const char* Data, std::size_t Size,
                        const std::shared_ptr<const void>& Keep);

// Seals the memory file that the characters Keep keeps alive live in (where they live in one)
// against writing, growing and shrinking, before they are offered to other programs; false
// where it cannot be sealed. A repeated text's block is sealed once written.
bool SealSharedText(const std::shared_ptr<const void>& Keep);
