// Files as the shell's start of a program finds them.

#include "Shell.h"

#include <windows.h>

#include <string_view>

namespace {

bool IsSeparator(char C) {
    return C == '\\' || C == '/';
}

bool IsDriveLetter(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Rooted at a drive ("C:\") or a share ("\\server\share\"). "C:x" and "\x" are not: they
// depend on the current folder of a drive, or on the current drive.
bool IsAbsolute(std::string_view Path) {
    if (Path.size() >= 3 && IsDriveLetter(Path[0]) && Path[1] == ':' && IsSeparator(Path[2]))
        return true;
    return Path.size() >= 3 && IsSeparator(Path[0]) && IsSeparator(Path[1]) &&
           !IsSeparator(Path[2]);
}

} // namespace

bool SystemIsAbsoluteFile(const char* Path) {
    if (!Path || !IsAbsolute(Path))
        return false;
    const DWORD Attributes = GetFileAttributesA(Path);
    return Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY);
}
