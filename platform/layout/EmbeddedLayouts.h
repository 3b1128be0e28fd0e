#pragma once

// The layout descriptions built into the program: the build turns each file into bytes of a
// generated source file (cmake/EmbedLayouts.cmake), which registers them here by name before
// main runs.

#include <optional>
#include <string_view>

// Registers the bytes of the layout Name; they stay where they are for the program's life.
struct TEmbeddedLayout {
    TEmbeddedLayout(std::string_view Name, std::string_view Bytes);
};

// The bytes of the layout Name, if the program has one of that name.
std::optional<std::string_view> EmbeddedLayout(std::string_view Name);
