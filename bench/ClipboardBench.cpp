// The clipboard as other programs meet it, on an X server of the benchmark's own (Xvfb, no
// window manager) with the built program: xclip reading 10^8 characters through each target,
// with the rise of the program's peak memory while it reads ("peak_rise", bytes); and the end
// of the program, by a click on Exit or by SIGTERM, from the click (with the start of the tool
// that clicks) or the signal until the program's process has ended (the time given) and until
// the keeper it leaves owns the clipboard ("to_keeper", seconds): with no clipboard manager,
// with one that never answers, and with a reader in the middle of an INCR transfer that takes
// no piece while the program ends. Each end leaves the text on the clipboard.

#include "ProgramOnX.h"
#include "XClient.h"

#include <benchmark/benchmark.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

// A reader that has asked for the text and taken its first piece, and takes no more.
struct TStalledReader {
    explicit TStalledReader(const std::string& Display)
        : Client(Display) {
        Client.Ask(Client.Reader(), "UTF8_STRING", Client.ReaderProperty());
        const auto Property = Client.Answer(Client.Reader());
        Started = Property && *Property == Client.ReaderProperty() &&
                  Client.IsIncr(Client.Read(Client.Reader(), *Property));
        if (!Started)
            return;
        Client.Delete(Client.Reader(), *Property);
        Started = Client.WaitForNewValue(Client.Reader(), *Property);
    }
    TXClient Client;
    bool Started = false;
};

struct TEndTimes {
    double ToEnd = -1, ToKeeper = -1;
};

// Ends the program (a click on Exit, or SIGTERM) and times it until the process has ended and
// until another window owns the clipboard.
TEndTimes TimeEnd(TProgramOnX& Program, bool Signal) {
    TEndTimes Times;
    TXClient Watcher(Program.Display());
    const xcb_window_t Owner = Watcher.OwnerOf("CLIPBOARD");
    if (!Signal && !Shell("xdotool mousemove --window " + Program.Window() + " 357 78 sleep 0.3"))
        return Times;
    const auto Start = std::chrono::steady_clock::now();
    const auto Since = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    };
    if (Signal ? kill(Program.Pid(), SIGTERM) != 0 : !Shell("xdotool click 1"))
        return Times;
    while (Times.ToEnd < 0 || Times.ToKeeper < 0) {
        if (Times.ToKeeper < 0) {
            const xcb_window_t Now = Watcher.OwnerOf("CLIPBOARD");
            if (Now != Owner && Now != XCB_NONE)
                Times.ToKeeper = Since();
        }
        if (Times.ToEnd < 0 && !Program.Running())
            Times.ToEnd = Since();
        if (Since() > 30)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return Times;
}

// Arguments: a clipboard manager that never answers, a stalled reader, SIGTERM instead of Exit.
void BM_Exit(benchmark::State& State) {
    TProgramOnX& Program = Session();
    const bool Signal = State.range(2);
    std::optional<TSilentClipboardManager> Manager;
    if (State.range(0))
        Manager.emplace(Program.Display());
    double ToKeeper = 0;
    for (auto _ : State) {
        std::optional<TStalledReader> Reader;
        if (State.range(1) && !Reader.emplace(Program.Display()).Started) {
            State.SkipWithError("the reader's transfer did not start");
            break;
        }
        const TEndTimes Times = TimeEnd(Program, Signal);
        State.SetIterationTime(Times.ToEnd);
        ToKeeper += Times.ToKeeper;
        State.PauseTiming();
        Reader.reset();
        const std::string Error = Program.StartProgram();
        const std::string Generated = Error.empty() ? Program.Generate(Amount) : Error;
        State.ResumeTiming();
        if (Times.ToEnd < 0 || Times.ToKeeper < 0 || !Generated.empty()) {
            State.SkipWithError(Times.ToEnd < 0      ? "the program could not be ended"
                                : Times.ToKeeper < 0 ? "no keeper took the clipboard"
                                                     : Generated.c_str());
            break;
        }
    }
    State.counters["to_keeper"] = benchmark::Counter(ToKeeper, benchmark::Counter::kAvgIterations);
    State.SetLabel(std::string(Signal ? "SIGTERM" : "Exit") +
                   (State.range(0) ? ", a clipboard manager that never answers" : "") +
                   (State.range(1) ? ", a reader in the middle of a transfer" : ""));
}

BENCHMARK(BM_XclipReads)
    ->DenseRange(0, 4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Exit)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
