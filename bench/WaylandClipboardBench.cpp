// wl-paste reading the text that the program leaves on a Wayland clipboard (`lorem-filler
// --copy N`, its keeper serving through data-control) beside wl-copy serving the same bytes, on a
// headless sway of its own, the two read in turn in every iteration: the time from starting
// wl-paste to its last byte, as a shell user waits for it, and the ratio of the two ("ratio").
// The reader of wl-paste's output is this benchmark, in 1 MiB reads.

#include "Files.h"
#include "FillText.h"
#include "SourceText.h"
#include "TemporaryFolder.h"
#include "TimedRead.h"
#include "Wait.h"
#include "WaylandCompositor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

// wl-copy keeps a copy of its input in a folder of its own under the temporary folder (TMPDIR
// where it reads it; wl-clipboard 2.1 takes /tmp), named wl-copy-buffer-XXXXXX, which only it
// removes, and only when another client takes the clipboard from it: a wl-copy that is killed
// leaves its copy behind. The copy has the input's name, which finds that folder.
class TWlCopy {
public:
    TWlCopy(const TWaylandCompositor& Session, const std::string& Input, const std::string& Type)
        : FSession(Session)
        , FName(std::filesystem::path(Input).filename()) {
        ChildProcess::Options Serve;
        Serve.Argv = {"wl-copy", "--foreground", "--type", Type};
        Serve.Env = Session.Env();
        Serve.Env.push_back("TMPDIR=" + FTemporary.Path());
        Serve.StdinPath = Input;
        Serve.StderrPath = FTemporary.Path() + "/wl-copy.log";
        FProcess = ChildProcess(Serve);
    }
    // Clears the clipboard, upon which wl-copy removes its copy and ends; one that does not is
    // stopped, and its copy removed here.
    ~TWlCopy() {
        FSession.Run({"wl-copy", "--clear"});
        if (FProcess.WaitFor(std::chrono::seconds(5)))
            return;
        FProcess.Stop();
        for (const std::string& Folder : {FTemporary.Path(), std::string("/tmp")}) {
            std::error_code Ignored;
            for (const auto& Entry : std::filesystem::directory_iterator(Folder, Ignored))
                if (Entry.path().filename().string().rfind("wl-copy-buffer-", 0) == 0 &&
                    std::filesystem::exists(Entry.path() / FName, Ignored))
                    std::filesystem::remove_all(Entry.path(), Ignored);
        }
    }
    TWlCopy(const TWlCopy&) = delete;
    TWlCopy& operator=(const TWlCopy&) = delete;

    bool Running() { return FProcess.Running(); }
    std::string Said() const { return ReadFile(FTemporary.Path() + "/wl-copy.log"); }

private:
    const TWaylandCompositor& FSession;
    TTemporaryFolder FTemporary{"lorem-wl-copy"};
    std::string FName;
    ChildProcess FProcess;
};

void BM_WlPasteFromKeeper(benchmark::State& State) {
    const auto Amount = std::int32_t(State.range(0));
    TWaylandCompositor Session(TWaylandCompositor::TKind::Sway);
    // The same bytes for wl-copy, from a file of a name of its own.
    const TTemporaryFolder Input("lorem-wl-copy-input");
    const std::string File =
        Input.Path() + "/" + std::filesystem::path(Input.Path()).filename().string();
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

        double W = -1;
        {
            TWlCopy Reference(Session, File, WlCopyType);
            if (!WaitUntil([&] { return FirstOfferedType(Session) == WlCopyType; })) {
                State.SkipWithError(("wl-copy did not take the clipboard: " +
                                     Session.Run({"wl-paste", "--list-types"}).Out + "; " +
                                     Reference.Said() +
                                     (Reference.Running() ? " running" : " ended"))
                                        .c_str());
                return;
            }
            W = TimePaste(Session, WlCopyType, std::uint64_t(Amount));
        }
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
