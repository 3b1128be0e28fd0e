// wl-paste reading the text that the program leaves on a Wayland clipboard (`lorem-filler
// --copy N`, its keeper serving through data-control) beside wl-copy serving the same bytes, on a
// headless sway of its own, the two read in turn in every iteration: the time from starting
// wl-paste to its last byte, as a shell user waits for it, and the ratio of the two ("ratio").
// The reader of wl-paste's output is this benchmark, in 1 MiB reads.

#include "Files.h"
#include "FillText.h"
#include "SourceText.h"
#include "TimedRead.h"
#include "Wait.h"
#include "WaylandCompositor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Argv as one command line for the shell, in the session's environment.
std::string CommandLine(const TWaylandCompositor& Session, const std::vector<std::string>& Argv) {
    std::string Line = "env -i";
    for (const std::string& Var : Session.Env())
        Line += " '" + Var + "'";
    for (const std::string& Arg : Argv)
        Line += " '" + Arg + "'";
    return Line;
}

// Runs wl-paste for Type and returns the seconds to its last byte; -1 if it failed or read other
// than Expected bytes.
double TimePaste(const TWaylandCompositor& Session, const std::string& Type,
                 std::uint64_t Expected) {
    return TimeRead(CommandLine(Session, {"wl-paste", "--no-newline", "--type", Type}), Expected);
}

// The program offers its text types; wl-copy is told to offer the bytes as one type of no text,
// which tells the two apart (it would offer a text type under the names of all the others).
const std::string ProgramType = "text/plain;charset=utf-8";
const std::string WlCopyType = "application/octet-stream";

std::string FirstOfferedType(const TWaylandCompositor& Session) {
    const std::string Types = Session.Run({"wl-paste", "--list-types"}).Out;
    return Types.substr(0, Types.find('\n'));
}

void BM_WlPasteFromKeeper(benchmark::State& State) {
    const auto Amount = std::int32_t(State.range(0));
    TWaylandCompositor Session(TWaylandCompositor::TKind::Sway);
    // The same bytes for wl-copy, from a file.
    const std::string File = Session.Dir() + "/home/text";
    {
        const String Text = GenerateFillText(SourceText, Amount);
        std::ofstream(File, std::ios::binary).write(Text.Data(), std::streamsize(Text.Length()));
    }
    double Keeper = 0, WlCopy = 0;
    for (auto _ : State) {
        const RunResult Copied =
            Session.Run({LOREM_FILLER_PROGRAM, "--copy", std::to_string(Amount)});
        if (Copied.Status != 0 ||
            !WaitUntil([&] { return FirstOfferedType(Session) == ProgramType; })) {
            State.SkipWithError(("--copy failed: " + Copied.Err).c_str());
            return;
        }
        const double K = TimePaste(Session, ProgramType, std::uint64_t(Amount));

        ChildProcess::Options Serve;
        Serve.Argv = {"wl-copy", "--foreground", "--type", WlCopyType};
        Serve.Env = Session.Env();
        Serve.StdinPath = File;
        Serve.StderrPath = Session.Dir() + "/wl-copy.log";
        ChildProcess Reference(Serve);
        if (!WaitUntil([&] { return FirstOfferedType(Session) == WlCopyType; })) {
            State.SkipWithError(("wl-copy did not take the clipboard: " +
                                 Session.Run({"wl-paste", "--list-types"}).Out + "; " +
                                 ReadFile(Serve.StderrPath) +
                                 (Reference.Running() ? " running" : " ended"))
                                    .c_str());
            return;
        }
        const double W = TimePaste(Session, WlCopyType, std::uint64_t(Amount));
        Reference.Stop();
        if (K < 0 || W < 0) {
            State.SkipWithError("wl-paste failed or read the wrong number of bytes");
            return;
        }
        State.SetIterationTime(K);
        Keeper += K;
        WlCopy += W;
    }
    State.SetBytesProcessed(std::int64_t(Amount) * State.iterations());
    State.counters["wl_copy_s"] = WlCopy / double(State.iterations());
    State.counters["ratio"] = Keeper / WlCopy;
}
BENCHMARK(BM_WlPasteFromKeeper)
    ->Arg(100000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

BENCHMARK_MAIN();
