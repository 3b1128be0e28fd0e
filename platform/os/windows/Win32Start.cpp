// Starting a program on Windows is the shell's own call. The shell's library (and the two it
// brings along) is loaded the first time a program is started, not with the program: most runs
// never start one, and Wine takes a few milliseconds to load them.

#include "Shell.h"

#include <windows.h>

#include <shellapi.h>

namespace {

using TShellExecuteA = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

TShellExecuteA ShellExecuteCall() {
    static const auto Call = [] {
        HMODULE Shell = LoadLibraryW(L"shell32.dll");
        return Shell ? reinterpret_cast<TShellExecuteA>(
                           reinterpret_cast<void*>(GetProcAddress(Shell, "ShellExecuteA")))
                     : nullptr;
    }();
    return Call;
}

} // namespace

TShellResult SystemShellStart(TShellWindow Owner, const char* Operation, const char* File,
                              const char* Parameters, const char* Directory, int ShowCmd) {
    const TShellExecuteA Execute = ShellExecuteCall();
    if (!Execute)
        return reinterpret_cast<TShellResult>(INT_PTR(SE_ERR_DLLNOTFOUND));
    return reinterpret_cast<TShellResult>(
        Execute(static_cast<HWND>(Owner), Operation, File, Parameters, Directory, ShowCmd));
}
