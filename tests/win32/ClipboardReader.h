#pragma once

// The clipboard as other programs use it, for the tests of what this program puts there.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

// The clipboard's text in Format as any program reads it, up to its closing NUL; none when
// the clipboard has no data in that format.
template <class TChar> std::optional<std::basic_string<TChar>> ReadClipboard(UINT Format) {
    if (!OpenClipboard(nullptr)) {
        ADD_FAILURE() << "Cannot open clipboard";
        return std::nullopt;
    }
    std::optional<std::basic_string<TChar>> Result;
    if (HANDLE Data = GetClipboardData(Format)) {
        const std::basic_string_view<TChar> Block(static_cast<const TChar*>(GlobalLock(Data)),
                                                  GlobalSize(Data) / sizeof(TChar));
        const auto End = Block.find(TChar(0));
        EXPECT_NE(End, Block.npos) << "no closing NUL";
        Result.emplace(Block.substr(0, End));
        GlobalUnlock(Data);
    }
    CloseClipboard();
    return Result;
}

inline bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline std::optional<std::string> ReadText() {
    return ReadClipboard<char>(CF_TEXT);
}

inline std::optional<std::wstring> ReadUnicodeText() {
    return ReadClipboard<wchar_t>(CF_UNICODETEXT);
}

// Another program's window, which takes the clipboard as that program's copy does.
class TOtherProgram {
public:
    TOtherProgram()
        : FWindow(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr)) {}
    ~TOtherProgram() { DestroyWindow(FWindow); }
    TOtherProgram(const TOtherProgram&) = delete;
    TOtherProgram& operator=(const TOtherProgram&) = delete;
    HWND Window() const { return FWindow; }

    void Copy(std::string_view Text) {
        ASSERT_TRUE(OpenClipboard(FWindow));
        EmptyClipboard();
        HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
        auto* Chars = static_cast<char*>(GlobalLock(Block));
        Text.copy(Chars, Text.size());
        Chars[Text.size()] = '\0';
        GlobalUnlock(Block);
        SetClipboardData(CF_TEXT, Block);
        CloseClipboard();
    }

private:
    HWND FWindow;
};
