#pragma once

#include <cstdint>
#include <functional>

// Starting a program the way the Windows shell call does, shaped like it.

using HWND = void*;
using HINSTANCE = std::intptr_t;

inline constexpr int SW_SHOW = 5;

// Results of 32 or below: nothing was started, for this reason.
inline constexpr HINSTANCE SE_ERR_OOM = 0;
inline constexpr HINSTANCE SE_ERR_FNF = 2;
inline constexpr HINSTANCE SE_ERR_PNF = 3;
inline constexpr HINSTANCE SE_ERR_ACCESSDENIED = 5;
inline constexpr HINSTANCE ERROR_BAD_FORMAT = 11;
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31;

// Operation "open" (or none) starts File itself, never through a shell, with
// Parameters (when not empty) as its one argument, in Directory (when not empty). The
// program runs detached: it is not our child, inherits no descriptors beyond 0 to 2 and
// is never waited for. Returns a value above 32 when it was started. Owner and ShowCmd
// are accepted for the shape's sake; the program decides how it shows itself.
HINSTANCE ShellExecuteA(HWND Owner, const char* Operation, const char* File, const char* Parameters,
                        const char* Directory, int ShowCmd);

// Replaces what ShellExecuteA does, so that tests can record the start; an empty
// function puts the real start back.
using TShellExecuteHandler =
    std::function<HINSTANCE(HWND, const char*, const char*, const char*, const char*, int)>;
void SetShellExecuteHandler(TShellExecuteHandler Handler);
