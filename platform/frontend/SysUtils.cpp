/*
 * Converts between numbers and text and words error messages. StrToInt is TryStrToInt with failure
 * turned into an Exception.
 */
#include "SysUtils.h"

String ErrorBoxText(const String& Message) {
    // The cast makes characters from 0x80 up sort after "." even where char is signed. "Done"
    // gains a period; "Done!" does not.
    if (!Message.IsEmpty() && static_cast<unsigned char>(Message.View().back()) > '.')
        return Message + ".";
    return Message;
}

bool TryStrToInt(std::string_view Text, std::int32_t& Value) {
    std::size_t I = 0;
    while (I < Text.size() && Text[I] == ' ')
        ++I;
    bool Negative = false;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
        Negative = Text[I++] == '-';
    int Base = 10;
    if (I < Text.size() && (Text[I] == '$' || Text[I] == 'x' || Text[I] == 'X')) {
        Base = 16;
        ++I;
    } else if (I + 1 < Text.size() && Text[I] == '0' &&
               (Text[I + 1] == 'x' || Text[I + 1] == 'X')) {
        Base = 16;
        I += 2;
    }
    // A sign or prefix without digits, such as "-" or "0x", fails here.
    if (I == Text.size())
        return false;
    // The negative side reaches one further, to -2147483648.
    const std::int64_t Limit = Negative ? 2147483648LL : 2147483647LL;
    std::int64_t Magnitude = 0;
    for (; I < Text.size(); ++I) {
        const char C = Text[I];
        int Digit;
        if (C >= '0' && C <= '9')
            Digit = C - '0';
        else if (Base == 16 && C >= 'a' && C <= 'f')
            Digit = C - 'a' + 10;
        else if (Base == 16 && C >= 'A' && C <= 'F')
            Digit = C - 'A' + 10;
        else
            return false;
        // Checked after each digit, so the 64-bit sum cannot overflow; "$FFFFFFFF" fails. Value is
        // written only on success.
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > Limit)
            return false;
    }
    Value = static_cast<std::int32_t>(Negative ? -Magnitude : Magnitude);
    return true;
}

String IntToStr(std::int64_t Value) {
    return String(std::to_string(Value));
}

std::int32_t StrToInt(const String& Text) {
    std::int32_t Value;
    if (!TryStrToInt(Text.View(), Value))
        throw Exception(String("'") + Text.View() + "' is not a valid integer value");
    return Value;
}
