/*
 * Builds strings and shares their storage: Build fills what Allocate returns and passes it to
 * Adopt, which Slice also uses.
 */
#include "String.h"

#include "TextMemory.h"

#include <algorithm>
#include <cstring>

String::TAllocator String::ProcessAllocator() {
    return ProcessTextMemory().Allocate;
}

std::shared_ptr<char> String::Allocate(TAllocator Allocator, std::size_t Length) {
    if (Allocator)
        if (std::shared_ptr<char> Chars = Allocator(Length))
            return Chars;
    // The array deleter matches new[]; the default one would call plain delete.
    return std::shared_ptr<char>(new char[Length], std::default_delete<char[]>());
}

String String::Adopt(Storage Chars, std::size_t Length) {
    String Result;
    // An empty result drops Chars, so an empty slice keeps no storage alive.
    if (Length > 0) {
        Result.FChars = std::move(Chars);
        Result.FLength = Length;
    }
    return Result;
}

String::String(std::string_view Text)
    : String(Build(Text.size(), [&](char* Out) { std::memcpy(Out, Text.data(), Text.size()); })) {}

String String::Slice(std::size_t Start, std::size_t Length) const {
    Start = std::min(Start, FLength);
    // Clamping Start first keeps the subtraction from wrapping: of 10 characters, Slice(8, 5)
    // gives 2 and Slice(12, 5) none.
    Length = std::min(Length, FLength - Start);
    if (Start == 0 && Length == FLength)
        return *this;
    // The slice's pointer is inside the same storage, which it keeps alive.
    return Adopt(Storage(FChars, Data() + Start), Length);
}

String operator+(const String& A, std::string_view B) {
    return String::Build(A.Length() + B.size(), [&](char* Out) {
        std::memcpy(Out, A.Data(), A.Length());
        std::memcpy(Out + A.Length(), B.data(), B.size());
    });
}
