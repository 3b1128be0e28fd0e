#pragma once

// The measure Generate is held against: the cheapest way to produce as many bytes, a fresh
// block of memory written once. Shared by the benchmarks of both programs.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

using TClock = std::chrono::steady_clock;

inline double Seconds(TClock::time_point From, TClock::time_point To) {
    return std::chrono::duration<double>(To - From).count();
}

// Seconds to get a block of Length bytes, write every byte and give it back. Blocks this
// large come from a mapping of their own (glibc maps every block above 32 MiB, Wine's heap
// every block above a few hundred KiB), so every page is new each time.
inline double FreshWrite(std::size_t Length) {
    const auto Start = TClock::now();
    auto* Block = static_cast<char*>(std::malloc(Length));
    if (!Block)
        throw std::bad_alloc();
    std::memset(Block, 'x', Length);
    asm volatile("" : : "r"(Block) : "memory"); // the writes are kept
    std::free(Block);
    return Seconds(Start, TClock::now());
}
