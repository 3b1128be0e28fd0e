// Start-up as a user meets it: from starting the program to its window being mapped by the
// window manager, on an X server of its own (Xvfb) with openbox. Beside it, in the same run
// and started the same way, a bare Qt window, one widget with one button (BareWindow.cpp).
//
// BM_StartToMapped times the program beside the bare window (StartToMapped, in
// StartupSession.h, says what it reports).

#include "StartupSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

std::unique_ptr<TStartupSession> Session;

void BM_StartToMapped(benchmark::State& State) {
    StartToMapped(State, *Session, {LOREM_FILLER_PROGRAM}, {LOREM_BARE_WINDOW});
}

} // namespace

BENCHMARK(BM_StartToMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        Session = std::make_unique<TStartupSession>();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "startup_bench: %s\n", E.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    Session.reset();
    benchmark::Shutdown();
    return 0;
}
