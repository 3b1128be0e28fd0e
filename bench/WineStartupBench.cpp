// Start-up of the Windows program under Wine as a user meets it: from starting
// lorem-filler.exe to its window being mapped by the window manager, on an X server of its own
// (Xvfb) with openbox. Beside it, in the same run and started the same way, a bare Win32
// window with one button (bench/win32/BareWindow.cpp), the measure of what Wine itself takes.
//
// Each build's program is timed beside its own bare window: the 32-bit ones from the tree that
// LOREM_WINDOWS_BUILD names (preset windows32), the 64-bit ones from LOREM_WINDOWS64_BUILD's
// (preset windows), each where it is built, each through the Wine loader of its architecture,
// so that the process timed is the program's own. The session is a Windows
// session as a user has one: a Wine prefix of the benchmark's own, made afresh, its one
// wineserver kept running, and Wine's desktop process; each program is started once before
// the measured starts, so that neither Wine's setup of the prefix nor the first loading of its
// libraries is timed. BM_WineStartToMapped reports as BM_StartToMapped does (StartupSession.h).

#include "WineSession.h"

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

std::unique_ptr<TWineSession> Session;

void BM_WineStartToMapped(benchmark::State& State, const TWindowsBuild& Of) {
    StartToMapped(State, Session->Desktop, Session->Command(Of.Program),
                  Session->Command(Of.BareWindow), Session->WineEnv);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<const TWindowsBuild*> Present =
        PresentBuilds("wine_startup_bench", [](const TWindowsBuild& Of) {
            return fs::exists(Of.Program) && fs::exists(Of.BareWindow);
        });
    if (Present.empty())
        return 1;
    try {
        Session = std::make_unique<TWineSession>();
        // Wine's first start of each program loads and maps its libraries for the first time.
        for (const TWindowsBuild* Of : Present)
            for (const std::string& Exe : {Of->Program, Of->BareWindow})
                Session->Desktop.Start(Session->Command(Exe), Session->WineEnv);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "wine_startup_bench: %s\n", E.what());
        Session.reset();
        return 1;
    }
    for (const TWindowsBuild* Of : Present)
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
