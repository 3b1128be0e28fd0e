#pragma once

// The Windows API's names for the registry and the shell, as the program's code is written
// with them (uCommon), over the front end's own. A file that includes <windows.h> has these
// names from there and includes Registry.h and Shell.h alone.

#include "Registry.h"
#include "Shell.h"

using HKEY = TRegRoot;
inline constexpr HKEY HKEY_CLASSES_ROOT = rkClassesRoot;
inline constexpr HKEY HKEY_CURRENT_USER = rkCurrentUser;

using REGSAM = TRegAccess;
inline constexpr REGSAM KEY_QUERY_VALUE = raQueryValue;

using HWND = TShellWindow;
using HINSTANCE = TShellResult;
inline constexpr int SW_SHOW = scShow;

inline HINSTANCE ShellExecuteA(HWND Owner, const char* Operation, const char* File,
                               const char* Parameters, const char* Directory, int ShowCmd) {
    return ShellStart(Owner, Operation, File, Parameters, Directory, ShowCmd);
}
