/*
 * Runs a program on an X server of its own, works it with xdotool, and measures its memory and its
 * exit from outside. StartServer comes first: it sets FDisplay and this process's DISPLAY, which
 * the tools run by Shell inherit. StartProgram then finds FWindow, on which the clicks, Origin and
 * Picture rely. Generate puts TMemoryProbe's Reset and Peak around its click; their sampler
 * threads are kept by process id in one map behind a lock.
 */
#include "ProgramOnX.h"

#include "Proc.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

ChildProcess StartOn(const std::string& Display, const std::vector<std::string>& Argv) {
    ChildProcess::Options Start;
    Start.Argv = Argv;
    for (char** E = environ; *E; ++E) {
        const std::string Var = *E;
        // The equals sign belongs to each prefix: DISPLAY=:0 is dropped, DISPLAY_MODE=1 stays.
        // With WAYLAND_DISPLAY or QT_QPA_PLATFORM left in, a Qt program could choose another
        // platform than X.
        if (Var.rfind("DISPLAY=", 0) != 0 && Var.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            Var.rfind("WAYLAND_DISPLAY=", 0) != 0)
            Start.Env.push_back(Var);
    }
    Start.Env.push_back("DISPLAY=" + Display);
    Start.StdoutPath = Start.StderrPath = "/dev/stderr";
    return ChildProcess(Start);
}

std::optional<std::string> Shell(const std::string& Command) {
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
    if (!Pipe)
        return std::nullopt;
    std::string Out;
    std::vector<char> Buffer(1 << 20);
    for (std::size_t Got; (Got = std::fread(Buffer.data(), 1, Buffer.size(), Pipe.get())) > 0;)
        Out.append(Buffer.data(), Got);
    // release() comes first so that the deleter does not close the pipe a second time. Any status
    // but 0 drops the output read so far, as when timeout ends a command with 124.
    const int Status = pclose(Pipe.release());
    if (Status != 0)
        return std::nullopt;
    return Out;
}

double TMemoryProbe::Field(const char* Name) const {
    return ProcBytes(Pid, "status", Name);
}

double TMemoryProbe::Pss() const {
    return ProcBytes(Pid, "smaps_rollup", "Pss");
}

double TMemoryProbe::OwnPss() const {
    return ProcBytes(Pid, "smaps_rollup", "Pss_Anon") + ProcBytes(Pid, "smaps_rollup", "Pss_Shmem");
}

namespace {

// The highest share of one process since its watch began.
struct TPssWatch {
    std::atomic<bool> Stop{false};
    std::atomic<double> Highest{0};
    // Must be joined before the watch is destroyed, since destroying a joinable std::thread ends
    // the process.
    std::thread Sampler;
};

std::mutex WatchesLock;
std::map<pid_t, std::unique_ptr<TPssWatch>> Watches;

// Ends Pid's watch, if it has one, and returns its highest share with one last sample.
double EndWatch(const TMemoryProbe& Probe) {
    std::unique_ptr<TPssWatch> Watch;
    {
        const std::lock_guard<std::mutex> Locked(WatchesLock);
        if (const auto Found = Watches.find(Probe.Pid); Found != Watches.end()) {
            // Taken out of the map under the lock but joined after it, so that other probes need
            // not wait for this sampler.
            Watch = std::move(Found->second);
            Watches.erase(Found);
        }
    }
    const double Now = Probe.Pss();
    if (!Watch)
        return Now;
    Watch->Stop = true;
    // The join comes before Highest is read, to count a sample still under way, and before Watch
    // is freed, which the thread reaches by a plain pointer.
    Watch->Sampler.join();
    return std::max(Watch->Highest.load(), Now);
}

} // namespace

double TMemoryProbe::Reset() const {
    // An earlier watch of the same process must end here, or the assignment to the map below would
    // destroy its running thread.
    EndWatch(*this);
    auto Watch = std::make_unique<TPssWatch>();
    const double Now = Pss();
    Watch->Highest = Now;
    // Probe is copied because the thread outlives this call. W stays valid when Watch moves into
    // the map: the pointer moves, not the watch.
    Watch->Sampler = std::thread([Probe = *this, W = Watch.get()] {
        while (!W->Stop) {
            W->Highest = std::max(W->Highest.load(), Probe.Pss());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const std::lock_guard<std::mutex> Locked(WatchesLock);
    Watches[Pid] = std::move(Watch);
    return Now;
}

double TMemoryProbe::Peak() const {
    return EndWatch(*this);
}

std::size_t TMemoryProbe::Descriptors() const {
    return ::Descriptors(Pid).size();
}

pid_t FindKeeper() {
    pid_t Found = -1;
    for (const pid_t Pid : Processes()) {
        const auto Stat = ProcStat(Pid);
        // Linux keeps 15 characters of a process name, and this one has 15, so longer names show
        // cut to it. Of several matches the last is taken.
        if (Stat && Stat->Name == "lorem-filler-ke" && Stat->Parent == getpid())
            Found = Pid;
    }
    return Found;
}

std::string TProgramOnX::Start() {
    return StartServer() ? StartProgram() : "Xvfb did not start";
}

bool TProgramOnX::StartServer(const std::vector<std::string>& Options) {
    FServerLog = (std::filesystem::temp_directory_path() /
                  ("lorem-xvfb-" + std::to_string(getpid()) + ".log"))
                     .string();
    try {
        FServer = StartXvfb(Options, FServerLog, FDisplay);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return false;
    }
    setenv("DISPLAY", FDisplay.c_str(), 1);
    return true;
}

std::string TProgramOnX::StartProgram() {
    FProgram = StartOn(FDisplay, {FProgramFile});
    const auto Window = Shell("timeout 30 xdotool search --sync --name '^Lorem Filler$'");
    if (!Window || Window->empty())
        return "the window did not appear";
    // xdotool prints one id per line, and the first is kept: "123\n456\n" gives "123".
    FWindow = Window->substr(0, Window->find('\n'));
    return {};
}

std::string TProgramOnX::Generate(std::int32_t Amount) {
    TXClient Client(FDisplay);
    // Type the amount into its box and click Generate, as a user would.
    if (!Shell("xdotool mousemove --window " + FWindow + " 108 72 click 1 key ctrl+a " + "type " +
               std::to_string(Amount)))
        return "could not type the amount";
    // The server tells of every take of the clipboard, also by the window that owns it already.
    Client.WatchOwners();
    // Read before Reset, whose sampler then runs until Peak; both come before the click, so the
    // rise starts from an idle program.
    OwnBeforeGenerate = Memory().OwnPss();
    PssBeforeGenerate = Memory().Reset();
    if (!Shell("xdotool mousemove --window " + FWindow + " 276 28 click 1"))
        return "could not click Generate";
    // The program answers once its Generate has ended and its event loop runs again.
    if (!Client.WaitForNewOwner(std::chrono::seconds(30)) ||
        !Client.OwnerAnswers(std::chrono::seconds(30)))
        return "the clipboard was not taken";
    PeakOfGenerate = Memory().Peak();
    OwnAfterGenerate = Memory().OwnPss();
    return {};
}

double TProgramOnX::TimeExit() {
    // The pointer is moved before the clock starts, so that only the click is timed.
    if (!Shell("xdotool mousemove --window " + FWindow + " 357 78"))
        return -1;
    const auto Start = std::chrono::steady_clock::now();
    if (!Shell("xdotool click 1"))
        return -1;
    // Asked every 200 microseconds, as the default of 20 ms would blur a short exit. A program
    // still running after 60 seconds gives -1 too.
    if (!WaitUntil([&] { return !FProgram.Running(); }, std::chrono::seconds(60),
                   std::chrono::microseconds(200)))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void TProgramOnX::Stop() {
    FProgram.Stop();
    FServer.Stop();
    if (!FServerLog.empty())
        std::remove(FServerLog.c_str());
}

std::pair<int, int> TProgramOnX::Origin() const {
    const std::string Info = Shell("xwininfo -id " + FWindow).value_or("");
    // "Absolute upper-left X:  12" gives 12, as atoi skips the spaces. A missing key, or a failed
    // xwininfo, gives 0.
    const auto Number = [&](const std::string& Key) {
        const auto At = Info.find(Key);
        return At == std::string::npos ? 0 : std::atoi(Info.c_str() + At + Key.size());
    };
    return {Number("Absolute upper-left X:"), Number("Absolute upper-left Y:")};
}

std::string TProgramOnX::Picture(int X, int Y, int Width, int Height) const {
    const auto [Left, Top] = Origin();
    std::ostringstream Crop;
    // With the window at 10,20, a part of 100 by 50 at 5,6 becomes "100x50+15+26". The crop is
    // from the root, so whatever covers the window shows as well.
    Crop << Width << "x" << Height << "+" << Left + X << "+" << Top + Y;
    return Shell("import -window root -crop " + Crop.str() + " ppm:-").value_or("");
}

void TProgramOnX::SaveScreen(const std::string& Path) const {
    Shell("import -window root '" + Path + "'");
}
