#pragma once

// A long text that repeats one block of a memory file,
// made of mappings rather than writes. The block (a whole number of pages) is mapped again and
// again at consecutive addresses of one reserved range, so the text reads through one pointer
// byte for byte; only its last page is a private copy, whose last byte is the final period.

#include <sys/mman.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>

// What keeps a repeated text mapped, and what another process needs to map the same text.
struct TRepeatedText {
    char* Base;
    std::size_t Reserved;  // the range, whole pages
    int Fd;                // the block's memory file, which Block keeps open
    std::size_t BlockSize; // bytes, a whole number of pages
    std::size_t Length;    // of the text
    std::shared_ptr<const void> Block;
    void operator()(const char*) const;
};

// What makes each mapping: mmap, or what a caller puts in its place.
using TMapper = std::function<void*(void*, std::size_t, int, int, int, off_t)>;

// Length characters that repeat the first BlockSize bytes of the memory file Fd from the start,
// the last one replaced by a period, read only. Block keeps Fd open while the text lives, for
// handing it on; the mappings need no descriptor. Null where the range or a mapping cannot be
// had, leaving nothing mapped. Map makes the mappings: the range first, then the blocks in
// order, the last page last.
std::shared_ptr<const char> MapRepeated(int Fd, std::size_t BlockSize, std::size_t Length,
                                        std::shared_ptr<const void> Block,
                                        const TMapper& Map = mmap);
