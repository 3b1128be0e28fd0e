#include "Shell.h"

TShellResult ShellStart(TShellWindow Owner, const char* Operation, const char* File,
                        const char* Parameters, const char* Directory, int ShowCmd) {
    return SystemShellStart(Owner, Operation, File, Parameters, Directory, ShowCmd);
}
