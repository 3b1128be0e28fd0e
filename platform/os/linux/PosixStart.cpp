// ShellExecuteA on POSIX: the file started as a program, detached (DetachedStart.h).

#include "DetachedStart.h"
#include "Shell.h"

#include <cerrno>
#include <string_view>

namespace {

// Any value above 32 says the program was started.
constexpr TShellResult Started = 42;

TShellResult ResultOf(int Error) {
    switch (Error) {
    case ENOENT:
        return srFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return srPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return srAccessDenied;
    case ENOEXEC:
        return srBadFormat;
    default:
        return srOutOfMemory;
    }
}

TShellResult Open(const char* File, const char* Parameters, const char* Directory) {
    TDetachedStart Start{File, {File}, Directory ? Directory : ""};
    if (Parameters && *Parameters)
        Start.Argv.push_back(Parameters);
    const int Error = StartDetached(Start);
    return Error == 0 ? Started : ResultOf(Error);
}

} // namespace

// The program decides how it shows itself, and an owner window means nothing to it.
TShellResult SystemShellStart(TShellWindow, const char* Operation, const char* File,
                              const char* Parameters, const char* Directory, int) {
    if (Operation && *Operation && std::string_view(Operation) != "open")
        return srNoAssociation;
    if (!File || !*File)
        return srFileNotFound;
    return Open(File, Parameters, Directory);
}
