// A stand-in for a browser: writes its own path and then the arguments it was started with,
// one per line, to the file that LOREM_RECORD_ARGUMENTS names, and ends. The file appears
// whole or not at all.

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    char Path[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("LOREM_RECORD_ARGUMENTS", Path, MAX_PATH))
        return 1;
    const std::string Written = std::string(Path) + ".part";
    FILE* Out = std::fopen(Written.c_str(), "wb");
    if (!Out)
        return 1;
    char Self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, Self, MAX_PATH);
    std::fprintf(Out, "%s\n", Self);
    for (int I = 1; I < argc; ++I)
        std::fprintf(Out, "%s\n", argv[I]);
    std::fclose(Out);
    return MoveFileExA(Written.c_str(), Path, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
