/*
 * Starts programs through a replaceable handler: ShellStart calls the one SetShellStartHandler
 * stored, or SystemShellStart while none is set.
 */
#include "Shell.h"

namespace {

TShellStartHandler& CurrentHandler() {
    // Made on first use, so it exists even for a call before main.
    static TShellStartHandler Handler;
    return Handler;
}

} // namespace

TShellResult ShellStart(TShellWindow Owner, const char* Operation, const char* File,
                        const char* Parameters, const char* Directory, int ShowCmd) {
    if (CurrentHandler())
        return CurrentHandler()(Owner, Operation, File, Parameters, Directory, ShowCmd);
    return SystemShellStart(Owner, Operation, File, Parameters, Directory, ShowCmd);
}

void SetShellStartHandler(TShellStartHandler Handler) {
    CurrentHandler() = std::move(Handler);
}
