#include "ProgramPart.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

std::string PathBesideProgram(const char* RelativePath) {
    char Self[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    if (Length <= 0)
        return {};
    const std::string Path(Self, std::size_t(Length));
    return Path.substr(0, Path.rfind('/') + 1) + RelativePath;
}

int RunProgramPart(const char* RelativePath, const char* Entry, int Argc, char** Argv) {
    const std::string Path = PathBesideProgram(RelativePath);
    // Kept loaded to the end: its objects live until the process exits.
    void* Part = Path.empty() ? nullptr : dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using TEntry = int (*)(int, char**);
    const auto Run = Part ? reinterpret_cast<TEntry>(dlsym(Part, Entry)) : nullptr;
    if (!Run) {
        const char* Why = dlerror();
        std::fprintf(stderr, "lorem-filler: cannot load %s: %s\n",
                     Path.empty() ? RelativePath : Path.c_str(),
                     Why ? Why : "the program's own path cannot be read");
        return 1;
    }
    return Run(Argc, Argv);
}
