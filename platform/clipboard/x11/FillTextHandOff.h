#pragma once

// The fill text handed straight to the process that keeps the clipboard, for a program that
// shows no window (the command line's --copy), on X11 and on Wayland alike.

#include "ClipboardKeeper.h"

#include <cstdint>
#include <string_view>

// Makes GenerateFillText(Source, Amount) (Amount above 0) as the keeper maps it (a long text
// in a memory file, or the repeated block's; a short one copied into a file of its own, each
// sealed), starts Keeper with it and waits for its answer: true once the keeper owns the
// selection, false where the display did not give it the selection. Throws
// std::runtime_error with one line where the keeper could not be started or failed, or
// std::bad_alloc.
bool HandFillTextToKeeper(TClipboardKeeper& Keeper, std::string_view Source, std::int32_t Amount);
