// GenerateFillText beside the cheapest way to produce the same number of bytes: a
// fresh block of memory written once.

#include "FillText.h"
#include "SourceText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

void BM_GenerateFillText(benchmark::State& State) {
    const auto Amount = static_cast<std::int32_t>(State.range(0));
    for (auto _ : State) {
        String Text = GenerateFillText(SourceText, Amount);
        // Makes the result count as used, so that the compiler cannot drop the work being timed.
        benchmark::DoNotOptimize(Text.Data());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}

void BM_FreshMemoryWrite(benchmark::State& State) {
    const auto Amount = static_cast<std::size_t>(State.range(0));
    for (auto _ : State) {
        // new char[] leaves the bytes uninitialized, so memset is the only write; std::make_unique
        // would zero the block first and write it twice. Getting and freeing the block are timed
        // too, as they are for the String above.
        std::unique_ptr<char[]> Block(new char[Amount]);
        std::memset(Block.get(), 'x', Amount);
        benchmark::DoNotOptimize(Block.get());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}

// Gives both benchmarks the same sizes and unit, so their rows can be compared one to one.
void Amounts(benchmark::internal::Benchmark* B) {
    for (std::int64_t N : {100LL, 50000LL, 10000000LL, 100000000LL})
        B->Arg(N);
    B->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_GenerateFillText)->Apply(Amounts);
BENCHMARK(BM_FreshMemoryWrite)->Apply(Amounts);

} // namespace

BENCHMARK_MAIN();
