// Start-up of the Windows program under Wine as a user meets it: from starting
// lorem-filler.exe to its window being mapped by the window manager, on an X server of its own
// (Xvfb) with openbox. Beside it, in the same run and started the same way, a bare Win32
// window with one button (bench/win32/BareWindow.cpp), the measure of what Wine itself takes.
//
// Each build's program is timed beside its own bare window: the 32-bit ones from the tree that
// LOREM_WINDOWS_BUILD names (preset windows32), the 64-bit ones from LOREM_WINDOWS64_BUILD's
// (preset windows), each where it is built. The session is a Windows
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

// A Windows build's program and its bare window.
struct TBuild {
    const char *Name, *Preset;
    std::string Program, BareWindow;
};
TBuild Build(const char* Name, const char* Preset, const std::string& Tree) {
    return {Name, Preset, Tree + "/app/lorem-filler.exe", Tree + "/bench/win32/bare_window.exe"};
}
const TBuild Builds[] = {Build("win32", "windows32", LOREM_WINDOWS_BUILD),
                         Build("win64", "windows", LOREM_WINDOWS64_BUILD)};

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

void BM_WineStartToMapped(benchmark::State& State, const TBuild& Of) {
    StartToMapped(State, Session->Desktop, {"wine", Of.Program}, {"wine", Of.BareWindow},
                  Session->WineEnv);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<const TBuild*> Present;
    for (const TBuild& Of : Builds) {
        if (fs::exists(Of.Program) && fs::exists(Of.BareWindow))
            Present.push_back(&Of);
        else
            std::fprintf(stderr,
                         "wine_startup_bench: no %s build at %s; build it with: cmake --preset "
                         "%s -DLOREM_BUILD_BENCH=ON && cmake --build --preset %s\n",
                         Of.Name, Of.Program.c_str(), Of.Preset, Of.Preset);
    }
    if (Present.empty())
        return 1;
    try {
        Session = std::make_unique<TWineSession>();
        // Wine's first start of each program loads and maps its libraries for the first time.
        for (const TBuild* Of : Present)
            for (const std::string& Exe : {Of->Program, Of->BareWindow})
                Session->Desktop.Start({"wine", Exe}, Session->WineEnv);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "wine_startup_bench: %s\n", E.what());
        Session.reset();
        return 1;
    }
    for (const TBuild* Of : Present)
        benchmark::RegisterBenchmark((std::string("BM_WineStartToMapped/") + Of->Name).c_str(),
                                     BM_WineStartToMapped, *Of)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);
    benchmark::RunSpecifiedBenchmarks();
    Session.reset();
    benchmark::Shutdown();
    return 0;
}
