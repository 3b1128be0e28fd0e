// `lorem-filler --print N` into a reader, beside `head -c N /dev/zero` into the same reader, in
// the same run: the time from starting the command to the reader's last byte, as a shell user
// waits for it, and the ratio of the two ("ratio"). The reader is this benchmark, reading the
// pipe in 1 MiB reads, as `wc -c` or a file write would.
//
// `lorem-filler --copy N` on an X server of the benchmark's own (Xvfb), beside
// `head -c N /dev/zero | xclip -i` on the same server: the time from starting the command to
// its return, as a shell user waits for it, both leaving the text served after them.

#include "ChildProcess.h"
#include "TemporaryFolder.h"
#include "XServer.h"

#include "TimedRead.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void BM_Print(benchmark::State& State) {
    const auto Amount = std::uint64_t(State.range(0));
    const std::string N = std::to_string(Amount);
    double Program = 0, Reference = 0;
    for (auto _ : State) {
        const double P = TimeRead("'" LOREM_FILLER_PROGRAM "' --print " + N, Amount);
        const double R = TimeRead("head -c " + N + " /dev/zero", Amount);
        if (P < 0 || R < 0) {
            State.SkipWithError("a command failed or wrote the wrong number of bytes");
            return;
        }
        State.SetIterationTime(P);
        Program += P;
        Reference += R;
    }
    State.SetBytesProcessed(std::int64_t(Amount) * State.iterations());
    State.counters["head_c"] = Reference / double(State.iterations());
    State.counters["ratio"] = Program / Reference;
}
BENCHMARK(BM_Print)
    ->Arg(100000000)
    ->Arg(1000000000)
    ->Arg(2147483647)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Seconds from starting Argv to its return with status 0; -1 if it failed.
double TimeRun(const std::vector<std::string>& Argv, const std::vector<std::string>& Env) {
    const auto Start = std::chrono::steady_clock::now();
    const RunResult Result = RunTool(Argv, Env, std::chrono::seconds(60));
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    return Result.Status == 0 ? Seconds : -1;
}

void BM_Copy(benchmark::State& State) {
    const std::string N = std::to_string(State.range(0));
    const TTemporaryFolder Folder("lorem-copy-bench");
    std::string Display;
    ChildProcess Server = StartXvfb({"-noreset"}, Folder.Path() + "/xvfb.log", Display);
    const std::vector<std::string> Env = {"PATH=" + InheritedPath(), "DISPLAY=" + Display,
                                          "HOME=" + Folder.Path(), "LANG=C.UTF-8",
                                          "XDG_RUNTIME_DIR=" + Folder.Path()};
    double Program = 0, Reference = 0;
    for (auto _ : State) {
        const double P = TimeRun({LOREM_FILLER_PROGRAM, "--copy", N}, Env);
        const double R =
            TimeRun({"sh", "-c",
                     "head -c " + N + " /dev/zero | xclip -i -selection clipboard >/dev/null 2>&1"},
                    Env);
        if (P < 0 || R < 0) {
            State.SkipWithError("a command failed");
            return;
        }
        State.SetIterationTime(P);
        Program += P;
        Reference += R;
    }
    State.counters["xclip"] = Reference / double(State.iterations());
    State.counters["ratio"] = Program / Reference;
    // The server's end takes the programs that serve the text with it.
    Server.Stop();
}
BENCHMARK(BM_Copy)
    ->Arg(1)
    ->Arg(3000000)
    ->Arg(100000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
