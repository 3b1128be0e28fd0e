/*
 * Replaces array new and delete with forwards to the scalar forms, which must stay paired.
 */
#include "FailingArrays.h"

#include <cstddef>
#include <new>

bool RefuseLargeArrays = false;

void* operator new[](std::size_t Size) {
    // Exactly 1,000,000 bytes still passes.
    if (RefuseLargeArrays && Size > 1000000)
        throw std::bad_alloc();
    return ::operator new(Size);
}

void operator delete[](void* Block) noexcept {
    ::operator delete(Block);
}

void operator delete[](void* Block, std::size_t) noexcept {
    ::operator delete(Block);
}
