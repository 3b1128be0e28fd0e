/*
 * Keeps one process-wide setting in a function-local static, so even static initialisers can use
 * it.
 */
#include "TextMemory.h"

namespace {

TTextMemory& Current() {
    static TTextMemory Memory;
    return Memory;
}

} // namespace

const TTextMemory& ProcessTextMemory() {
    return Current();
}

void SetProcessTextMemory(const TTextMemory& Memory) {
    Current() = Memory;
}
