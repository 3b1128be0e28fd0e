// Generate as a user meets it from outside: the built program on an X server of the benchmark's
// own (Xvfb, no window manager); a click on Generate sent through XTest, timed to the moment the X
// server names the program the clipboard's owner anew (XFixes tells every change, also to the
// same window), beside a fresh write of N bytes in this process in the same run ("fresh_ms",
// "ratio"). Each iteration starts the program afresh. "first": the click is its first Generate;
// "again": its second, after one untimed Generate of the same amount, and no other amount before
// (5 x 10^7 is below the repeated source's block of 79,065,088 bytes, so it is written each
// time). The program's memory once the
// text is on the clipboard: its whole peak resident size over N ("hwm_per_N"), its proportional
// share over N ("pss_per_N"), and that share above the program's own just after its start
// ("pss_above_start_MiB"), with the previous text still held. BM_KeeperAfterExit: the share of the
// process that keeps the clipboard after Exit, once xclip has read the whole text from it.

#include "ClipboardWatcher.h"
#include "FreshWrite.h"
#include "Proc.h"
#include "ProgramOnX.h"
#include "Wait.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

TProgramOnX& Program() {
    static TProgramOnX Session{LOREM_FILLER_PROGRAM};
    static const bool Started = [] {
        const std::string Error = Session.Start();
        if (!Error.empty())
            std::fprintf(stderr, "generate_bench: %s\n", Error.c_str());
        return Error.empty();
    }();
    if (!Started)
        std::exit(1);
    return Session;
}

// Types Amount into the amount box and rests the pointer on Generate a moment, so that the timed
// click holds the click alone and not the button's answer to the pointer's arrival.
bool SetAmount(std::int32_t Amount) {
    const std::string& W = Program().Window();
    // type takes every word after it as text: the move is a command of its own. The program
    // takes the keys after the click, in the order the server sends them.
    return Shell("xdotool mousemove --window " + W + " 108 72 click 1 key ctrl+a type " +
                 std::to_string(Amount)) &&
           Shell("xdotool mousemove --window " + W + " 276 28 sleep 0.3");
}

// Waits until the program answers for the clipboard again (its Generate has ended).
bool Settled() {
    return bool(Shell("xclip -o -selection clipboard -t TARGETS"));
}

void BM_GenerateFromOutside(benchmark::State& State) {
    const auto Amount = std::int32_t(State.range(0));
    const bool First = State.range(1) != 0;
    double Fresh = 0, Click = 0, Start = 0;
    TMemoryProbe Memory{Program().Pid()};
    Start = Memory.Pss();
    TWatcher Watcher(Program().Display());
    for (auto _ : State) {
        State.PauseTiming();
        Program().StopProgram();
        if (!Program().StartProgram().empty() || !SetAmount(Amount)) {
            State.SkipWithError("the program did not start again");
            break;
        }
        Memory = TMemoryProbe{Program().Pid()};
        Start = Memory.Pss();
        if (!First && (Watcher.ClickToNewOwner() < 0 || !Settled())) {
            State.SkipWithError("the first Generate did not take the clipboard");
            break;
        }
        Fresh += FreshWrite(std::size_t(Amount));
        State.ResumeTiming();
        const double Time = Watcher.ClickToNewOwner();
        State.PauseTiming();
        if (Time < 0 || !Settled()) {
            State.SkipWithError("the clipboard was not taken");
            break;
        }
        Click += Time;
        State.SetIterationTime(Time);
        State.ResumeTiming();
    }
    using benchmark::Counter;
    State.counters["fresh_ms"] = Counter(Fresh * 1e3, Counter::kAvgIterations);
    State.counters["ratio"] = Fresh > 0 ? Click / Fresh : 0;
    State.counters["hwm_per_N"] = Memory.Field("VmHWM") / double(Amount);
    State.counters["pss_per_N"] = Memory.Pss() / double(Amount);
    State.counters["pss_above_start_MiB"] = (Memory.Pss() - Start) / (1024.0 * 1024.0);
    State.SetLabel(First ? "first in a fresh program" : "second in a fresh program");
}

void BM_KeeperAfterExit(benchmark::State& State) {
    const auto Amount = std::int32_t(State.range(0));
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    double Pss = 0;
    for (auto _ : State) {
        TWatcher Watcher(Program().Display());
        if (!SetAmount(Amount) || Watcher.ClickToNewOwner() < 0 || !Settled() ||
            Program().TimeExit() < 0) {
            State.SkipWithError("could not generate and exit");
            break;
        }
        Program().StopProgram();
        const pid_t Keeper = FindKeeper();
        const TMemoryProbe Memory{Keeper};
        const auto Count = Shell("xclip -o -selection clipboard | wc -c");
        if (Keeper < 0 || !Count || std::stoll(*Count) != Amount) {
            State.SkipWithError("the keeper did not give the whole text");
            break;
        }
        Pss = Memory.Pss();
        State.counters["rss_anon_MiB"] = Memory.Field("RssAnon") / (1024.0 * 1024.0);
        // Another program takes the clipboard: the keeper ends.
        Shell("echo taken | xclip -i -selection clipboard -loops 0 >/dev/null 2>&1 &");
        WaitUntil(
            [&] {
                waitpid(Keeper, nullptr, WNOHANG);
                return kill(Keeper, 0) != 0;
            },
            std::chrono::seconds(5), std::chrono::milliseconds(50));
        if (!Program().StartProgram().empty()) {
            State.SkipWithError("the program did not start again");
            break;
        }
    }
    State.counters["keeper_pss_MiB"] = Pss / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_GenerateFromOutside)
    ->ArgsProduct({{100, 1000000, 10000000, 50000000, 100000000, 1000000000, 2147483647}, {1, 0}})
    ->ArgNames({"N", "first"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// The keeper of 500 characters is the bare keeper's share.
BENCHMARK(BM_KeeperAfterExit)
    ->Arg(500)
    ->Arg(2147483647)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
