#pragma once

// Inside the Win32 widget set only: Strings and the system's texts.

#include "String.h"

#include <windows.h>

#include <string>
#include <string_view>

// The program's 8-bit text is in the system's code page, which the wide calls take as
// UTF-16.
inline std::wstring ToWide(std::string_view Text) {
    if (Text.empty())
        return {};
    std::wstring Result(Text.size(), L'\0');
    Result.resize(std::size_t(MultiByteToWideChar(CP_ACP, 0, Text.data(), int(Text.size()),
                                                  Result.data(), int(Result.size()))));
    return Result;
}

inline String FromWide(std::wstring_view Text) {
    if (Text.empty())
        return {};
    const int Size =
        WideCharToMultiByte(CP_ACP, 0, Text.data(), int(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string Result(std::size_t(Size), '\0');
    WideCharToMultiByte(CP_ACP, 0, Text.data(), int(Text.size()), Result.data(), Size, nullptr,
                        nullptr);
    return String(Result);
}

// The whole text of a window.
inline std::wstring WindowText(HWND Window) {
    std::wstring Text(std::size_t(GetWindowTextLengthW(Window)) + 1, L'\0');
    Text.resize(std::size_t(GetWindowTextW(Window, Text.data(), int(Text.size()))));
    return Text;
}
