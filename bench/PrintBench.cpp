// `lorem-filler --print N` into a reader, beside `head -c N /dev/zero` into the same reader, in
// the same run: the time from starting the command to the reader's last byte, as a shell user
// waits for it, and the ratio of the two ("ratio"). The reader is this benchmark, reading the
// pipe in 1 MiB reads, as `wc -c` or a file write would.
//
// `lorem-filler --copy N` on an X server of the benchmark's own (Xvfb), beside `xclip -i` of the
// same bytes on the same server, in pairs as above: the time from starting the command to
// its return, as a shell user waits for it, both leaving the text served after them.

#include "ChildProcess.h"
#include "Proc.h"
#include "TemporaryFolder.h"
#include "XServer.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// At least 7 pairs, for a median that one disturbed run does not move.
const int PairCount = 7;

struct TRun {
    double Seconds = -1; // -1: the command failed or wrote other than the bytes expected
    int WriterCpu = -1, ReaderCpu = -1;
};

// A CPU this process may run on other than Reader, or Reader when it has no other.
int OtherCpu(int Reader) {
    cpu_set_t Allowed;
    CPU_ZERO(&Allowed);
    if (sched_getaffinity(0, sizeof Allowed, &Allowed) == 0)
        for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
            if (Cpu != Reader && CPU_ISSET(Cpu, &Allowed))
                return Cpu;
    return Reader;
}

// Starts Argv on WriterCpu with its output into a pipe, reads all it writes, and times it
// from the start to its end.
TRun TimeRead(const std::vector<std::string>& Argv, std::uint64_t Expected, int WriterCpu) {
    TRun Run;
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return Run;
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Pid = fork();
    if (Pid == 0) {
        cpu_set_t Only;
        CPU_ZERO(&Only);
        CPU_SET(WriterCpu, &Only);
        sched_setaffinity(0, sizeof Only, &Only);
        dup2(Pipe[1], STDOUT_FILENO);
        close(Pipe[0]);
        close(Pipe[1]);
        std::vector<char*> Args;
        for (const std::string& Arg : Argv)
            Args.push_back(const_cast<char*>(Arg.c_str()));
        Args.push_back(nullptr);
        execvp(Args[0], Args.data());
        _exit(127);
    }
    close(Pipe[1]);
    static std::vector<char> Buffer(1 << 20);
    std::uint64_t Got = 0;
    for (ssize_t N; (N = read(Pipe[0], Buffer.data(), Buffer.size())) > 0;)
        Got += std::uint64_t(N);
    close(Pipe[0]);
    Run.ReaderCpu = sched_getcpu();
    if (Pid < 0)
        return Run;
    siginfo_t Info{};
    // Waited for without reaping, so that its /proc entry still tells where it ran.
    waitid(P_PID, id_t(Pid), &Info, WEXITED | WNOWAIT);
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    const auto Stat = ProcStat(Pid);
    Run.WriterCpu = Stat ? Stat->LastCpu : -1;
    int Status = 0;
    waitpid(Pid, &Status, 0);
    if (WIFEXITED(Status) && WEXITSTATUS(Status) == 0 && Got == Expected)
        Run.Seconds = Seconds;
    return Run;
}

// Each iteration of a benchmark here is a pair, the program and the reference one after the
// other, their order swapped from one pair to the next, so that neither side has the warmer
// machine. The time column is the program's mean over the pairs; "median_ms", "min_ms" and
// "max_ms" are its median, least and greatest, "<reference>_ms" the reference's median, and
// "ratio", "ratio_min", "ratio_max" the median, least and greatest of the pairs' ratios
// program / reference.
double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

struct TPairs {
    std::vector<double> Program, Reference;

    bool ProgramFirst() const { return Program.size() % 2 == 0; }
    void Add(benchmark::State& State, double ProgramSeconds, double ReferenceSeconds) {
        State.SetIterationTime(ProgramSeconds);
        Program.push_back(ProgramSeconds);
        Reference.push_back(ReferenceSeconds);
    }
    void Report(benchmark::State& State, const std::string& ReferenceName) const {
        if (Program.empty())
            return;
        std::vector<double> Ratios;
        for (std::size_t I = 0; I < Program.size(); ++I)
            Ratios.push_back(Program[I] / Reference[I]);
        State.counters["median_ms"] = Median(Program) * 1e3;
        State.counters["min_ms"] = *std::min_element(Program.begin(), Program.end()) * 1e3;
        State.counters["max_ms"] = *std::max_element(Program.begin(), Program.end()) * 1e3;
        State.counters[ReferenceName + "_ms"] = Median(Reference) * 1e3;
        State.counters["ratio"] = Median(Ratios);
        State.counters["ratio_min"] = *std::min_element(Ratios.begin(), Ratios.end());
        State.counters["ratio_max"] = *std::max_element(Ratios.begin(), Ratios.end());
    }
};

// The writer runs on a CPU of its own beside the reader's (the one this benchmark is on), as a
// shell pipeline on an idle machine has it; "writer_cpu" and "reader_cpu" are the CPUs the two
// processes last ran on.
void BM_Print(benchmark::State& State) {
    const auto Amount = std::uint64_t(State.range(0));
    const std::string N = std::to_string(Amount);
    const std::vector<std::string> Program = {LOREM_FILLER_PROGRAM, "--print", N};
    const std::vector<std::string> Reference = {"head", "-c", N, "/dev/zero"};
    const int ReaderCpu = sched_getcpu();
    const int WriterCpu = OtherCpu(ReaderCpu);
    // The reader stays where it is, so that the writer's CPU stays another.
    cpu_set_t Before, Only;
    sched_getaffinity(0, sizeof Before, &Before);
    CPU_ZERO(&Only);
    CPU_SET(ReaderCpu, &Only);
    sched_setaffinity(0, sizeof Only, &Only);
    TPairs Pairs;
    TRun Last;
    for (auto _ : State) {
        const bool ProgramFirst = Pairs.ProgramFirst();
        const TRun First = TimeRead(ProgramFirst ? Program : Reference, Amount, WriterCpu);
        const TRun Second = TimeRead(ProgramFirst ? Reference : Program, Amount, WriterCpu);
        const TRun& P = ProgramFirst ? First : Second;
        const TRun& R = ProgramFirst ? Second : First;
        if (P.Seconds < 0 || R.Seconds < 0) {
            State.SkipWithError("a command failed or wrote the wrong number of bytes");
            break;
        }
        Pairs.Add(State, P.Seconds, R.Seconds);
        Last = P;
    }
    State.SetBytesProcessed(std::int64_t(Amount) * State.iterations());
    Pairs.Report(State, "head_c");
    State.counters["writer_cpu"] = Last.WriterCpu;
    State.counters["reader_cpu"] = Last.ReaderCpu;
    sched_setaffinity(0, sizeof Before, &Before);
}
BENCHMARK(BM_Print)
    ->Arg(100)
    ->Arg(100000000)
    ->Arg(1000000000)
    ->Arg(2147483647)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PairCount);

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
    // xclip serves the same bytes, from a file written once before the pairs.
    const std::string Bytes = Folder.Path() + "/text";
    if (TimeRun({"sh", "-c", "\"$0\" --print " + N + " > \"$1\"", LOREM_FILLER_PROGRAM, Bytes},
                Env) < 0) {
        State.SkipWithError("cannot write the text for xclip");
        return;
    }
    const std::vector<std::string> Program = {LOREM_FILLER_PROGRAM, "--copy", N};
    const std::vector<std::string> Reference = {
        "sh", "-c", "xclip -i -selection clipboard \"$0\" >/dev/null 2>&1", Bytes};
    TPairs Pairs;
    for (auto _ : State) {
        const bool ProgramFirst = Pairs.ProgramFirst();
        const double First = TimeRun(ProgramFirst ? Program : Reference, Env);
        const double Second = TimeRun(ProgramFirst ? Reference : Program, Env);
        const double P = ProgramFirst ? First : Second;
        const double R = ProgramFirst ? Second : First;
        if (P < 0 || R < 0) {
            State.SkipWithError("a command failed");
            break;
        }
        Pairs.Add(State, P, R);
    }
    Pairs.Report(State, "xclip");
    // The server's end takes the programs that serve the text with it.
    Server.Stop();
}
BENCHMARK(BM_Copy)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(100000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PairCount);

} // namespace

BENCHMARK_MAIN();
