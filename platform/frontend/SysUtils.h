#pragma once

#include "String.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// The error the program raises; its message is what the standard error box shows.
class Exception : public std::exception {
public:
    explicit Exception(String Message)
        : FMessage(std::move(Message))
        , FWhat(FMessage.View()) {}
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }

private:
    String FMessage;
    std::string FWhat; // a String's characters need not end in a NUL
};

// The text of the standard error box: the message, with a period added when its
// last character sorts after "."; an empty message stays empty.
String ErrorBoxText(const String& Message);

// The run-time library's integer conversion: leading blanks, one "+" or "-", then
// decimal digits, or hexadecimal digits after "$", "x" or "0x" (either case). Fails on
// anything else, including trailing blanks and numbers outside the 32-bit range.
bool TryStrToInt(std::string_view Text, std::int32_t& Value);
String IntToStr(std::int64_t Value);
// As TryStrToInt, but a text that does not convert raises an error.
std::int32_t StrToInt(const String& Text);
