// `lorem-filler --print N` into a reader, beside `head -c N /dev/zero` into the same reader, in
// the same run: the time from starting the command to the reader's last byte, as a shell user
// waits for it, and the ratio of the two ("ratio"). The reader is this benchmark, reading the
// pipe in 1 MiB reads, as `wc -c` or a file write would.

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

} // namespace

BENCHMARK_MAIN();
