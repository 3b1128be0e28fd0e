// Starting a program on Windows is the shell's own call.

#include "Shell.h"

#include <windows.h>

#include <shellapi.h>

TShellResult SystemShellStart(TShellWindow Owner, const char* Operation, const char* File,
                              const char* Parameters, const char* Directory, int ShowCmd) {
    return reinterpret_cast<TShellResult>(
        ShellExecuteA(static_cast<HWND>(Owner), Operation, File, Parameters, Directory, ShowCmd));
}
