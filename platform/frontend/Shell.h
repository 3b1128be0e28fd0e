#pragma once

#include <cstdint>
#include <functional>

// Starting a program the way the Windows shell call does, shaped like it. The names are
// the front end's own, so that a backend can include <windows.h> beside this; WinApi.h
// gives them the API's names.

// An owner window, which the start of a program may ignore.
using TShellWindow = void*;
// Above 32: the program was started.
using TShellResult = std::intptr_t;

// Results of 32 or below: nothing was started, for this reason.
inline constexpr TShellResult srOutOfMemory = 0;
inline constexpr TShellResult srFileNotFound = 2;
inline constexpr TShellResult srPathNotFound = 3;
inline constexpr TShellResult srAccessDenied = 5;
inline constexpr TShellResult srBadFormat = 11;
inline constexpr TShellResult srNoAssociation = 31;

// How the started program is to show itself.
inline constexpr int scShow = 5;

// Operation "open" (or none) starts File itself, never through a shell, with Parameters
// (when not empty) as its one argument, in Directory (when not empty). The program runs
// detached: it is not our child, inherits no descriptors beyond 0 to 2 and is never
// waited for. Returns a value above 32 when it was started. Owner and ShowCmd are passed
// on to the system, which may ignore them.
TShellResult ShellStart(TShellWindow Owner, const char* Operation, const char* File,
                        const char* Parameters, const char* Directory, int ShowCmd);

// A start of programs shaped like ShellStart, for code that is handed the one it uses.
using TShellStarter =
    std::function<TShellResult(TShellWindow Owner, const char* Operation, const char* File,
                               const char* Parameters, const char* Directory, int ShowCmd)>;

// The operating system's start of a program, from its backend (os/), as ShellStart says.
TShellResult SystemShellStart(TShellWindow Owner, const char* Operation, const char* File,
                              const char* Parameters, const char* Directory, int ShowCmd);

// Whether Path is an absolute path, in the system's form, to a file that exists (not a
// folder); from the backend (os/). A program named so is started without a lookup in the
// current folder or the PATH.
bool SystemIsAbsoluteFile(const char* Path);
