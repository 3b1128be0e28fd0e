/*
 * Builds the path of a shared object beside the program, loads it, finds one function by name and
 * calls it in this process. An empty path, a load that fails and a name not found share one error
 * exit.
 */
#include "ProgramPart.h"

#include "DetachedStart.h"

#include <dlfcn.h>

#include <cstdio>

int RunProgramPart(const char* RelativePath, const char* Entry, int Argc, char** Argv) {
    const std::string Path = PathBesideProgram(RelativePath);
    // Kept loaded to the end: its objects live until the process exits.
    void* Part = Path.empty() ? nullptr : dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using TEntry = int (*)(int, char**);
    const auto Run = Part ? reinterpret_cast<TEntry>(dlsym(Part, Entry)) : nullptr;
    if (!Run) {
        // Null when no loader call failed, as with an empty Path; RelativePath is named then.
        const char* Why = dlerror();
        std::fprintf(stderr, "lorem-filler: cannot load %s: %s\n",
                     Path.empty() ? RelativePath : Path.c_str(),
                     Why ? Why : "the program's own path cannot be read");
        return 1;
    }
    return Run(Argc, Argv);
}
