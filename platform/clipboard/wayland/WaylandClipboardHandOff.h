#pragma once

// The Wayland seat's selection taken for a program that shows no window: where the compositor
// offers data-control, the text goes straight to the keeper (lorem-filler-wayland-keeper),
// which takes the selection with it and keeps it.

#include <cstdint>
#include <string_view>

// Puts GenerateFillText(Source, Amount) on the clipboard of the Wayland display that
// WAYLAND_DISPLAY names and returns true once the keeper owns the selection; with an Amount of
// 0 only checks that the compositor answers. False where WAYLAND_DISPLAY is not set or no
// compositor answers on it. Throws std::runtime_error with one line where the text could not
// be kept there, among them a compositor that lets no client without a window hold it.
bool KeepFillTextOnWaylandClipboard(std::string_view Source, std::int32_t Amount);
