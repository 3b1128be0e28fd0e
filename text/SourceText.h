#pragma once

#include <string_view>

// The fixed Latin text every fill text is cut from: pure ASCII, 19,303 characters,
// ending in a single space.
extern const std::string_view SourceText;
