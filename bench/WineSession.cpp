#include "WineSession.h"

#include <stdexcept>

namespace {

TWindowsBuild Build(const char* Name, const char* Preset, const std::string& Tree) {
    return {Name, Preset, Tree, Tree + "/app/lorem-filler.exe",
            Tree + "/bench/win32/bare_window.exe"};
}

} // namespace

const std::vector<TWindowsBuild>& WindowsBuilds() {
    static const std::vector<TWindowsBuild> Builds = {
        Build("win32", "windows32", LOREM_WINDOWS_BUILD),
        Build("win64", "windows", LOREM_WINDOWS64_BUILD)};
    return Builds;
}

TWineSession::TWineSession()
    : FPrefix(Desktop.Dir() + "/wineprefix") {
    WineEnv = {"WINEPREFIX=" + FPrefix, "WINEDEBUG=-all",
               "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
               "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    for (const char* Command : {"--make", "--start"})
        if (const RunResult Done = WineRun(Command); Done.Status != 0)
            throw std::runtime_error("cmake/wine-run " + std::string(Command) +
                                     " failed: " + Done.Err);
    // Wine's desktop process, started by the session: started by the first program that
    // shows a window, it would be in that program's process group and go with it.
    ChildProcess::Options Explorer;
    Explorer.Argv = {"wine", "explorer.exe", "/desktop"};
    Explorer.Env = ProgramEnv();
    FExplorer = ChildProcess(Explorer);
    if (!Desktop.WaitForInstance("explorer.exe"))
        throw std::runtime_error("Wine's desktop process did not start");
}

TWineSession::~TWineSession() {
    WineRun("--stop", 30s); // the server takes every process of the prefix with it
    FExplorer.Stop();
}

std::vector<std::string> TWineSession::ProgramEnv() const {
    std::vector<std::string> Env = Desktop.Env();
    Env.insert(Env.end(), WineEnv.begin(), WineEnv.end());
    return Env;
}

RunResult TWineSession::WineRun(const std::string& Command, std::chrono::milliseconds Timeout) {
    return RunTool({LOREM_WINE_RUN, FPrefix, Command}, Desktop.Env(), Timeout);
}
