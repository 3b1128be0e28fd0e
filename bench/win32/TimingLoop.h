#pragma once

// The Windows benchmarks' timing loop. Google Benchmark is not at hand for the cross compiler,
// so a small loop in its manner stands in: each case runs for a least time of measured time
// (half a second unless told) and a least number of iterations, and the time between
// PauseTiming and ResumeTiming is not counted.
//   program [--benchmark_filter=REGEX]

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>

class TState {
public:
    explicit TState(std::chrono::milliseconds MinTime = std::chrono::milliseconds(500),
                    long MinIterations = 1)
        : FMinTime(MinTime)
        , FMinIterations(MinIterations) {}

    bool KeepRunning() {
        const auto Now = Clock::now();
        if (FRunning)
            FMeasured += Now - FStart;
        FRunning = true;
        FStart = Clock::now();
        if (!FError && (FMeasured < FMinTime || FIterations < FMinIterations) &&
            FIterations < 1'000'000) {
            ++FIterations;
            return true;
        }
        FRunning = false;
        return false;
    }
    void PauseTiming() { FMeasured += Clock::now() - FStart; }
    void ResumeTiming() { FStart = Clock::now(); }
    void SkipWithError(const char* Message) { FError = Message; }

    double MicrosecondsEach() const {
        return std::chrono::duration<double, std::micro>(FMeasured).count() /
               double(std::max<long>(1, FIterations));
    }
    long Iterations() const { return FIterations; }
    const char* Error() const { return FError; }
    double ExtraMiB = -1;

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds FMinTime;
    long FMinIterations;
    Clock::time_point FStart;
    Clock::duration FMeasured{};
    long FIterations = 0;
    bool FRunning = false;
    const char* FError = nullptr;
};

// The cases that --benchmark_filter=REGEX selects: all without one.
inline std::regex BenchmarkFilter(int argc, char** argv) {
    std::regex Filter(".*");
    for (int I = 1; I < argc; ++I)
        if (const std::string Arg = argv[I]; Arg.rfind("--benchmark_filter=", 0) == 0)
            Filter = std::regex(Arg.substr(19));
    return Filter;
}
