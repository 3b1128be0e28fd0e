#pragma once

#include "String.h"

#include <cstdint>
#include <string_view>

// The first Amount characters of Source repeated end to end, with the last one
// replaced by a period; empty for Amount <= 0. Source must not be empty.
String GenerateFillText(std::string_view Source, std::int32_t Amount);
