#include "String.h"

#include <cstring>

namespace {

String::Storage HeapStorage(std::size_t Length) {
    return String::Storage(new char[Length], std::default_delete<char[]>());
}

String::Allocator CurrentAllocator = HeapStorage;

} // namespace

void String::SetAllocator(Allocator NewAllocator) {
    CurrentAllocator = NewAllocator ? NewAllocator : HeapStorage;
}

String::Allocator String::GetAllocator() {
    return CurrentAllocator;
}

String String::Allocate(std::size_t Length) {
    String Result;
    if (Length > 0) {
        Result.FChars = CurrentAllocator(Length);
        Result.FLength = Length;
    }
    return Result;
}

String String::Adopt(Storage Chars, std::size_t Length) {
    String Result;
    if (Length > 0) {
        Result.FChars = std::move(Chars);
        Result.FLength = Length;
    }
    return Result;
}

String::String(std::string_view Text)
    : String(Build(Text.size(), [&](char* Out) { std::memcpy(Out, Text.data(), Text.size()); })) {}

String operator+(const String& A, std::string_view B) {
    return String::Build(A.Length() + B.size(), [&](char* Out) {
        std::memcpy(Out, A.Data(), A.Length());
        std::memcpy(Out + A.Length(), B.data(), B.size());
    });
}
