// Generate of the Windows program under Wine as a user meets it from outside: the program on an X
// server of the benchmark's own with openbox, in a Wine session of its own (WineSession.h); a
// click on Generate sent through XTest to the Xvfb that Wine's X11 driver draws on, timed to the
// moment the X server names a new owner of the clipboard (Wine's desktop process takes it for
// the program), as another X client hears of it through XFixes. Beside it, in the same Wine
// process and the same run, a fresh write of N bytes, the measure Generate is held against
// ("fresh_ms", "ratio"): the program is bench/win32/program_with_fresh_write.exe, the program's
// window with a thread that makes fresh writes when asked.
//
// "first": each iteration starts the program afresh, so that the click is its first Generate;
// "again": Generate once more at the same amount, with the previous text still held. The 32-bit
// program (LOREM_WINDOWS_BUILD) is "win32", the 64-bit one (LOREM_WINDOWS64_BUILD) "win64".
//   wine_generate_bench [--benchmark_filter=REGEX]

#include "ClipboardWatcher.h"
#include "WineSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::unique_ptr<TWineSession> Session;

void BM_WineGenerateFromOutside(benchmark::State& State, const TWindowsBuild& Of) {
    const auto Amount = std::int32_t(State.range(0));
    const bool First = State.range(1) != 0;
    const std::string Exe = Of.File("bench/win32/program_with_fresh_write.exe");
    double Fresh = 0, Click = 0;
    try {
        auto Program = std::make_unique<TWineProgram>(*Session, Exe);
        TWatcher Watcher(Session->Display());
        if (!Program->SetAmount(Amount)) {
            State.SkipWithError("could not type the amount");
            return;
        }
        if (!First && (Watcher.ClickToNewOwner() < 0 || Program->FreshWrite(0) < 0)) {
            State.SkipWithError("the first Generate did not take the clipboard");
            return;
        }
        bool Started = true;
        for (auto _ : State) {
            State.PauseTiming();
            if (First && !Started) {
                Program.reset();
                Program = std::make_unique<TWineProgram>(*Session, Exe);
                if (!Program->SetAmount(Amount)) {
                    State.SkipWithError("could not type the amount");
                    break;
                }
            }
            Started = false;
            const double Write = Program->FreshWrite(std::size_t(Amount));
            if (Write < 0) {
                State.SkipWithError("no memory for the fresh write");
                break;
            }
            Fresh += Write;
            State.ResumeTiming();
            const double Time = Watcher.ClickToNewOwner();
            State.PauseTiming();
            // The program answers once its Generate has ended.
            if (Time < 0 || Program->FreshWrite(0) < 0) {
                State.SkipWithError("the clipboard was not taken");
                break;
            }
            Click += Time;
            State.SetIterationTime(Time);
            State.ResumeTiming();
        }
    } catch (const std::exception& E) {
        State.SkipWithError(E.what());
        return;
    }
    using benchmark::Counter;
    State.counters["fresh_ms"] = Counter(Fresh * 1e3, Counter::kAvgIterations);
    State.counters["ratio"] = Fresh > 0 ? Click / Fresh : 0;
    State.SetLabel(First ? "first" : "again");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<const TWindowsBuild*> Present =
        PresentBuilds("wine_generate_bench", [](const TWindowsBuild& Of) {
            return fs::exists(Of.File("bench/win32/program_with_fresh_write.exe"));
        });
    if (Present.empty())
        return 1;
    try {
        Session = std::make_unique<TWineSession>();
        // Wine's first start of each program loads and maps its libraries for the first time.
        for (const TWindowsBuild* Of : Present)
            TWineProgram Warm(*Session, Of->File("bench/win32/program_with_fresh_write.exe"));
    } catch (const std::exception& E) {
        std::fprintf(stderr, "wine_generate_bench: %s\n", E.what());
        Session.reset();
        return 1;
    }
    for (const TWindowsBuild* Of : Present)
        benchmark::RegisterBenchmark(
            (std::string("BM_WineGenerateFromOutside/") + Of->Name).c_str(),
            BM_WineGenerateFromOutside, *Of)
            ->ArgsProduct({{100000000, 1000000000}, {1, 0}})
            ->ArgNames({"N", "first"})
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    Session.reset();
    benchmark::Shutdown();
    return 0;
}
