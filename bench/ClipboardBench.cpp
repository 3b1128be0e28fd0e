// The clipboard as other programs meet it, on an X server of the benchmark's own (Xvfb, no
// window manager) with the built program: xclip reading 10^8 characters through each target,
// with the rise of the program's peak memory while it reads ("peak_rise", bytes); xclip, xsel,
// a Qt and a GTK program reading 10^8 characters, each beside the same read of the same bytes
// served by `xclip -i` on a second Xvfb ("xclip_i", seconds; "ratio", the program's time over
// that); and the end of the program, by a click on Exit or by SIGTERM, from the click (with the
// start of the tool that clicks) or the signal until the program's process has ended (the time
// given) and until the keeper it leaves owns the clipboard ("to_keeper", seconds): with no
// clipboard manager, with one that never answers, and with a reader in the middle of an INCR
// transfer that takes no piece while the program ends. Each end leaves the text on the clipboard.

#include "ClipboardReaders.h"
#include "ClipboardWatcher.h"
#include "FillText.h"
#include "ProgramOnX.h"
#include "SourceText.h"
#include "Wait.h"
#include "WineSession.h"
#include "XClient.h"

#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::int32_t Amount = 100000000;

TProgramOnX& Session() {
    static TProgramOnX Program{LOREM_FILLER_PROGRAM};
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

// The same bytes served by `xclip -i` on an X server of their own. Every read gets a fresh
// xclip: a reader that gives up in the middle (xsel often does with xclip) leaves xclip waiting
// for it for good.
class TPlainOwner {
public:
    TPlainOwner() {
        for (int Attempt = 0; Attempt < 3 && !FUp; ++Attempt)
            FUp = FServer.StartServer();
        // Starting a server points this process's DISPLAY at it: back to the program's.
        setenv("DISPLAY", Session().Display().c_str(), 1);
        const String Text = GenerateFillText(SourceText, Amount);
        std::ofstream(FFile, std::ios::binary).write(Text.Data(), std::streamsize(Text.Length()));
    }
    ~TPlainOwner() { std::remove(FFile.c_str()); }

    const std::string& Display() const { return FServer.Display(); }

    // Starts a fresh xclip -i; false if it did not take the clipboard.
    bool Serve() {
        FXclip.Stop();
        if (!FUp)
            return false;
        FXclip = StartOn(
            Display(), {"sh", "-c",
                        "exec xclip -i -quiet -selection clipboard < '" + FFile + "' > /dev/null"});
        TXClient Client(Display());
        return WaitUntil([&] { return Client.OwnerOf("CLIPBOARD") != XCB_NONE; },
                         std::chrono::seconds(30));
    }

private:
    TProgramOnX FServer;
    bool FUp = false;
    const std::string FFile = LOREM_BENCH_OUTPUT "/clipboard_bench_text";
    ChildProcess FXclip;
};

// The seconds Command takes to read the whole text from the owner on Display; negative if it
// did not get all of it.
double TimeRead(const std::string& Display, const char* Command) {
    const auto Start = std::chrono::steady_clock::now();
    const auto Count =
        Shell("DISPLAY=" + Display + " timeout 20 " + std::string(Command) + " | wc -c");
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    return Count && std::stoll(*Count) == Amount ? Seconds : -1;
}

// xsel takes a text from `xclip -i` whole only now and then (the announcement of its pieces
// carries no size); the reads of xclip -i that came cut are repeated, and counted ("cut").
void ReadsBesideXclip(benchmark::State& State, const std::string& Program) {
    static TPlainOwner Owner;
    const TReader& Reader = ClipboardReaders[State.range(0)];
    double Own = 0, Plain = 0;
    int Cut = 0;
    const auto ReadFromXclip = [&] {
        for (int Try = 0; Try < 10; ++Try) {
            if (!Owner.Serve())
                return -2.0;
            const double Seconds = TimeRead(Owner.Display(), Reader.Command);
            if (Seconds >= 0)
                return Seconds;
            ++Cut;
        }
        return -1.0;
    };
    bool XclipFirst = false;
    for (auto _ : State) {
        // In turns first, so that neither read has the other's warm caches every time.
        const double Reference = XclipFirst ? ReadFromXclip() : 0;
        const double Seconds = TimeRead(Program, Reader.Command);
        const double Base = XclipFirst ? Reference : ReadFromXclip();
        XclipFirst = !XclipFirst;
        if (Seconds < 0 || Base < 0) {
            State.SkipWithError(Seconds < 0    ? "the text did not come whole"
                                : Base == -2.0 ? "xclip -i did not take the clipboard"
                                               : "xclip -i's text did not come whole");
            break;
        }
        State.SetIterationTime(Seconds);
        Own += Seconds;
        Plain += Base;
    }
    State.SetLabel(Reader.Name);
    State.counters["xclip_i"] = benchmark::Counter(Plain, benchmark::Counter::kAvgIterations);
    State.counters["ratio"] = Plain > 0 ? Own / Plain : 0;
    State.counters["cut"] = Cut;
}

void BM_ReadersBesideXclip(benchmark::State& State) {
    ReadsBesideXclip(State, Session().Display());
}

// The Windows program under Wine (the 32-bit build, LOREM_WINDOWS_BUILD's), on the X server of a
// Wine session of its own, with 10^8 characters generated by a click on Generate; the X owner of
// its text is Wine's desktop process, which fetches the text from the program for each read.
class TWineOwner {
public:
    TWineOwner() {
        const TWindowsBuild& Build = WindowsBuilds().front();
        const std::string Exe = Build.File("bench/win32/program_with_fresh_write.exe");
        if (!std::filesystem::exists(Exe)) {
            FError = "no Windows build at " + Build.Tree;
            return;
        }
        try {
            FSession = std::make_unique<TWineSession>();
            FProgram = std::make_unique<TWineProgram>(*FSession, Exe);
            TWatcher Watcher(FSession->Display());
            if (!FProgram->SetAmount(Amount) || Watcher.ClickToNewOwner() < 0 ||
                FProgram->FreshWrite(0) < 0)
                FError = "the Windows program did not take the clipboard";
        } catch (const std::exception& E) {
            FError = E.what();
        }
    }
    const std::string& Error() const { return FError; }
    std::string Display() const { return FSession ? FSession->Display() : std::string(); }

private:
    std::unique_ptr<TWineSession> FSession;
    std::unique_ptr<TWineProgram> FProgram;
    std::string FError;
};

void BM_WineReadersBesideXclip(benchmark::State& State) {
    static TWineOwner Owner;
    if (!Owner.Error().empty()) {
        State.SkipWithError(Owner.Error().c_str());
        return;
    }
    ReadsBesideXclip(State, Owner.Display());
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
    // The pointer rests on Exit a moment first, so that the time holds the click alone and not
    // the button's answer to the pointer's arrival, of which nothing outside tells the end.
    if (!Signal && !Shell("xdotool mousemove --window " + Program.Window() + " 357 78 sleep 0.3"))
        return Times;
    const auto Start = std::chrono::steady_clock::now();
    const auto Since = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    };
    if (Signal ? kill(Program.Pid(), SIGTERM) != 0 : !Shell("xdotool click 1"))
        return Times;
    WaitUntil(
        [&] {
            if (Times.ToKeeper < 0) {
                const xcb_window_t Now = Watcher.OwnerOf("CLIPBOARD");
                if (Now != Owner && Now != XCB_NONE)
                    Times.ToKeeper = Since();
            }
            if (Times.ToEnd < 0 && !Program.Running())
                Times.ToEnd = Since();
            return Times.ToEnd >= 0 && Times.ToKeeper >= 0;
        },
        std::chrono::seconds(30), std::chrono::microseconds(200));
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
BENCHMARK(BM_ReadersBesideXclip)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(BM_WineReadersBesideXclip)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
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
