#pragma once

#include <string>

// The content of the file at Path, as far as it can be read; empty when there is none.
std::string ReadFile(const std::string& Path);
// Writes Text as the whole content of the file at Path, making its folder where it is missing;
// throws when it cannot.
void WriteFile(const std::string& Path, const std::string& Text);
