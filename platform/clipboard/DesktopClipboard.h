#pragma once

// The desktop's clipboard for a program that shows no window (the command line's --copy): the
// one place that picks which clipboard the session has.

#include <cstdint>
#include <string_view>

// Puts GenerateFillText(Source, Amount) on the session's clipboard, and returns once a process
// that outlives the program keeps it there (nothing for an Amount of 0, which leaves the
// clipboard as it is). Throws std::runtime_error with one line saying why it could not, or
// std::bad_alloc.
void KeepFillTextOnClipboard(std::string_view Source, std::int32_t Amount);
