// The clipboard as other programs meet it, on an X server of the benchmark's own (Xvfb, no
// window manager) with the built program: xclip reading 10^8 characters through each target,
// with the rise of the program's peak memory while it reads ("peak_rise", bytes); and Exit,
// from the click until the program's process has ended, with no clipboard manager and with
// one that never answers. Exit leaves the text on the clipboard each time.

#include "ProgramOnX.h"
#include "XClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::int32_t Amount = 100000000;

TProgramOnX& Session() {
    static TProgramOnX Program;
    static const bool Started = [] {
        std::string Error = Program.Start();
        if (Error.empty())
            Error = Program.Generate(Amount);
        if (!Error.empty())
            std::fprintf(stderr, "clipboard_bench: %s\n", Error.c_str());
        return Error.empty();
    }();
    if (!Started)
        std::exit(1);
    return Program;
}

const char* const Targets[] = {"UTF8_STRING", "STRING", "TEXT", "text/plain",
                               "text/plain;charset=utf-8"};

void BM_XclipReads(benchmark::State& State) {
    TProgramOnX& Program = Session();
    const std::string Command =
        std::string("xclip -o -selection clipboard -t '") + Targets[State.range(0)] + "' | wc -c";
    double Rise = 0;
    for (auto _ : State) {
        const double Before = Program.Memory().Reset();
        const auto Count = Shell(Command);
        Rise = std::max(Rise, Program.Memory().Peak() - Before);
        if (!Count || std::stoll(*Count) != Amount) {
            State.SkipWithError("the text did not come whole");
            break;
        }
    }
    State.SetLabel(Targets[State.range(0)]);
    State.SetBytesProcessed(State.iterations() * Amount);
    State.counters["peak_rise"] = Rise;
}

void BM_Exit(benchmark::State& State) {
    TProgramOnX& Program = Session();
    std::optional<TSilentClipboardManager> Manager;
    if (State.range(0))
        Manager.emplace(Program.Display());
    for (auto _ : State) {
        const double Seconds = Program.TimeExit();
        State.SetIterationTime(Seconds);
        State.PauseTiming();
        const std::string Error = Program.StartProgram();
        const std::string Generated = Error.empty() ? Program.Generate(Amount) : Error;
        State.ResumeTiming();
        if (Seconds < 0 || !Generated.empty()) {
            State.SkipWithError(Seconds < 0 ? "could not click Exit" : Generated.c_str());
            break;
        }
    }
    State.SetLabel(State.range(0) ? "a clipboard manager that never answers"
                                  : "no clipboard manager");
}

BENCHMARK(BM_XclipReads)
    ->DenseRange(0, 4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Exit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
