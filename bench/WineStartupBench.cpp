// Start-up of the Windows program under Wine as a user meets it: from starting
// lorem-filler.exe to its window being mapped by the window manager, on an X server of its own
// (Xvfb) with openbox. Beside it, in the same run and started the same way, a bare Win32
// window with one button (bench/win32/BareWindow.cpp), the measure of what Wine itself takes.
//
// Both come from the Windows build tree (LOREM_WINDOWS_BUILD). The session is a Windows
// session as a user has one: a Wine prefix of the benchmark's own, made afresh, its one
// wineserver kept running, and Wine's desktop process; each program is started once before
// the measured starts, so that neither Wine's setup of the prefix nor the first loading of its
// libraries is timed. BM_WineStartToMapped reports as BM_StartToMapped does (StartupSession.h).

#include "StartupSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Program = LOREM_WINDOWS_BUILD "/app/lorem-filler.exe";
const std::string BareWindow = LOREM_WINDOWS_BUILD "/bench/win32/bare_window.exe";

// The Wine session on the benchmark's X server.
class TWineSession {
public:
    TWineSession();
    ~TWineSession();

    TStartupSession Desktop;
    // What cmake/wine-run gives a program. The programs are started by wine itself, not by
    // wine-run, whose check of the session before every program is a Wine process of its own.
    std::vector<std::string> WineEnv;

private:
    RunResult WineRun(const std::string& Command, std::chrono::milliseconds Timeout = 120s);

    std::string FPrefix;
    ChildProcess FExplorer;
};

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
    Explorer.Env = Desktop.Env();
    Explorer.Env.insert(Explorer.Env.end(), WineEnv.begin(), WineEnv.end());
    FExplorer = ChildProcess(Explorer);
    if (!Desktop.WaitForInstance("explorer.exe"))
        throw std::runtime_error("Wine's desktop process did not start");
}

TWineSession::~TWineSession() {
    WineRun("--stop", 30s); // the server takes every process of the prefix with it
    FExplorer.Stop();
}

RunResult TWineSession::WineRun(const std::string& Command, std::chrono::milliseconds Timeout) {
    return RunTool({LOREM_WINE_RUN, FPrefix, Command}, Desktop.Env(), Timeout);
}

std::unique_ptr<TWineSession> Session;

void BM_WineStartToMapped(benchmark::State& State) {
    StartToMapped(State, Session->Desktop, {"wine", Program}, {"wine", BareWindow},
                  Session->WineEnv);
}

} // namespace

BENCHMARK(BM_WineStartToMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const std::string& Exe : {Program, BareWindow})
        if (!fs::exists(Exe)) {
            std::fprintf(stderr,
                         "wine_startup_bench: %s is not there; build it with: cmake --preset "
                         "windows -DLOREM_BUILD_BENCH=ON && cmake --build --preset windows\n",
                         Exe.c_str());
            return 1;
        }
    try {
        Session = std::make_unique<TWineSession>();
        // Wine's first start of each program loads and maps its libraries for the first time.
        for (const std::string& Exe : {Program, BareWindow})
            Session->Desktop.Start({"wine", Exe}, Session->WineEnv);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "wine_startup_bench: %s\n", E.what());
        Session.reset();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    Session.reset();
    benchmark::Shutdown();
    return 0;
}
