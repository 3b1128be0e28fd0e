#pragma once

// The CLIPBOARD selection taken for a program that shows no window: the text goes straight to
// the keeper (lorem-filler-keeper), which takes the selection with it and keeps it.

#include <cstdint>
#include <string_view>

// Puts GenerateFillText(Source, Amount) on the clipboard of the X display that DISPLAY names and
// returns true once the keeper owns the selection; with an Amount of 0 only checks that the
// display answers. False where no X server answers on DISPLAY. Throws std::runtime_error with
// one line where the text could not be kept there.
bool KeepFillTextOnX11Clipboard(std::string_view Source, std::int32_t Amount);
