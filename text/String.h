#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// The program's string: 8-bit characters, reference-counted and never changed once
// built, so handing a text from one control to another (or to the clipboard) copies
// nothing.
class String {
public:
    // The characters, and what keeps them alive: read only, shared by every copy.
    using Storage = std::shared_ptr<const char>;

    String() = default;
    String(std::string_view Text);
    String(const char* Text)
        : String(std::string_view(Text)) {}
    String(const std::string& Text)
        : String(std::string_view(Text)) {}

    // Where Build puts the characters: a platform may give long strings memory that another
    // process can map too. An allocator that returns nothing (for a short string, say) leaves
    // the string to the heap; one that throws fails the Build.
    using TAllocator = std::shared_ptr<char> (*)(std::size_t Length);

    // A string of Length characters that Fill(char*) writes once, before anyone sees it;
    // from then on they only are read. If Fill throws, nothing is left behind. The
    // characters come from Allocator (nullptr: the heap), or, where none is given, from the
    // process's text memory (TextMemory.h).
    template <class F> static String Build(TAllocator Allocator, std::size_t Length, F&& Fill) {
        if (Length == 0)
            return {};
        const std::shared_ptr<char> Chars = Allocate(Allocator, Length);
        Fill(Chars.get());
        return Adopt(Chars, Length);
    }
    template <class F> static String Build(std::size_t Length, F&& Fill) {
        return Build(ProcessAllocator(), Length, std::forward<F>(Fill));
    }

    // A string over characters that already live somewhere; Chars keeps them alive.
    static String Adopt(Storage Chars, std::size_t Length);

    const char* Data() const { return FChars ? FChars.get() : ""; }
    std::size_t Length() const { return FLength; }
    bool IsEmpty() const { return FLength == 0; }
    std::string_view View() const { return {Data(), FLength}; }
    operator std::string_view() const { return View(); }
    std::string ToStdString() const { return std::string(View()); }
    const Storage& Chars() const { return FChars; }
    // Length characters from Start on (both clamped to the string), sharing its characters.
    String Slice(std::size_t Start, std::size_t Length) const;

    friend bool operator==(const String& A, const String& B) { return A.View() == B.View(); }
    friend bool operator==(const String& A, std::string_view B) { return A.View() == B; }
    friend bool operator==(const String& A, const char* B) {
        return A.View() == std::string_view(B);
    }
    friend String operator+(const String& A, std::string_view B);

private:
    static std::shared_ptr<char> Allocate(TAllocator Allocator, std::size_t Length);
    static TAllocator ProcessAllocator();

    Storage FChars;
    std::size_t FLength = 0;
};
