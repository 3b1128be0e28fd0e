/*
 * Runs a program on a private Xvfb server and drives it with shell tools, while a background
 * thread samples its memory from /proc. Control goes in a fixed order: the server starts and sets
 * DISPLAY, the program starts and its window id is kept, and the clicks and pictures then address
 * that window. Steps that return text report failure as a message and success as an empty string.
 * The large-text fixture at the end keeps one such session, and its error, for a whole test suite.
 */
#include "ProgramOnX.h"

#include "FillText.h"
#include "SameText.h"
#include "SourceText.h"
#include "XClient.h"
#include "XServer.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        // The "=" is part of each prefix, so DISPLAY=:0 is dropped but a variable named DISPLAYS
        // would stay. Without the two others, Qt is not steered to another platform than the X
        // display added below.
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
    // Releasing the pointer first keeps its deleter from closing the pipe a second time; closing
    // by hand yields the exit status.
    const int Status = pclose(Pipe.release());
    if (Status != 0)
        return std::nullopt;
    return Out;
}

double TMemoryProbe::Field(const char* Name) const {
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    const std::string Prefix = std::string(Name) + ":";
    // /proc gives kB: a line "VmRSS:   1234 kB" becomes 1234 * 1024 = 1263616 bytes. An unreadable
    // file or an absent field gives 0.
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind(Prefix, 0) == 0)
            return std::strtod(Line.c_str() + Prefix.size(), nullptr) * 1024.0;
    return 0;
}

double TMemoryProbe::Pss() const {
    std::ifstream Rollup("/proc/" + std::to_string(Pid) + "/smaps_rollup");
    // The colon keeps longer names such as Pss_Anon from matching.
    for (std::string Line; std::getline(Rollup, Line);)
        if (Line.rfind("Pss:", 0) == 0)
            return std::strtod(Line.c_str() + 4, nullptr) * 1024.0;
    return 0;
}

namespace {

// The highest share of one process since its watch began.
struct TPssWatch {
    std::atomic<bool> Stop{false};
    std::atomic<double> Highest{0};
    std::thread Sampler;
};

// Guards the map alone; the sampler reaches its watch by pointer and shares only the atomics.
std::mutex WatchesLock;
std::map<pid_t, std::unique_ptr<TPssWatch>> Watches;

// Ends Pid's watch, if it has one, and returns its highest share with one last sample.
double EndWatch(const TMemoryProbe& Probe) {
    // Taken out of the map under the lock but joined after it is released, so other probes don't
    // wait for the sampler. The join must precede the watch's destruction, since the thread still
    // uses it.
    std::unique_ptr<TPssWatch> Watch;
    {
        const std::lock_guard<std::mutex> Locked(WatchesLock);
        if (const auto Found = Watches.find(Probe.Pid); Found != Watches.end()) {
            Watch = std::move(Found->second);
            Watches.erase(Found);
        }
    }
    const double Now = Probe.Pss();
    if (!Watch)
        return Now;
    Watch->Stop = true;
    Watch->Sampler.join();
    return std::max(Watch->Highest.load(), Now);
}

} // namespace

double TMemoryProbe::Reset() const {
    // An earlier watch must be joined before it is replaced: destroying a joinable std::thread
    // terminates the process.
    EndWatch(*this);
    auto Watch = std::make_unique<TPssWatch>();
    const double Now = Pss();
    Watch->Highest = Now;
    // The probe is copied because the caller's may be a temporary. The raw pointer stays good when
    // the unique_ptr moves into the map, as the watch itself doesn't move.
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
    std::size_t Count = 0;
    if (DIR* Dir = opendir(("/proc/" + std::to_string(Pid) + "/fd").c_str())) {
        // Skips "." and ".."; each other entry is one open descriptor.
        while (const dirent* Entry = readdir(Dir))
            Count += Entry->d_name[0] != '.';
        closedir(Dir);
    }
    return Count;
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
    // Commands run by Shell inherit this process's environment, so this is what sends them to the
    // new server.
    setenv("DISPLAY", FDisplay.c_str(), 1);
    return true;
}

std::string TProgramOnX::StartProgram() {
    FProgram = StartOn(FDisplay, {LOREM_PROGRAM});
    // With --sync the search waits for the window to appear, and timeout bounds that at 30
    // seconds.
    const auto Window = Shell("timeout 30 xdotool search --sync --name '^Lorem Filler$'");
    if (!Window || Window->empty())
        return "the window did not appear";
    FWindow = Window->substr(0, Window->find('\n'));
    return {};
}

std::string TProgramOnX::Generate(std::int32_t Amount) {
    TXClient Client(FDisplay);
    // The clipboard may already have an owner from an earlier run; only a change from it counts as
    // the new text.
    const xcb_window_t Before = Client.OwnerOf("CLIPBOARD");
    // Type the amount into its box and click Generate, as a user would.
    if (!Shell("xdotool mousemove --window " + FWindow + " 108 72 click 1 key ctrl+a " + "type " +
               std::to_string(Amount)))
        return "could not type the amount";
    // Reset after the typing and before the click, so that the peak covers the generation alone.
    PssBeforeGenerate = Memory().Reset();
    if (!Shell("xdotool mousemove --window " + FWindow + " 276 28 click 1"))
        return "could not click Generate";
    // The pauses add up to 300 * 100 ms = 30 s; waiting for an owner's answers comes on top.
    for (int Tries = 0; Tries < 300; ++Tries) {
        const xcb_window_t Owner = Client.OwnerOf("CLIPBOARD");
        if (Owner != XCB_NONE && Owner != Before && Client.OwnerAnswers(std::chrono::seconds(5))) {
            PeakOfGenerate = Memory().Peak();
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "the clipboard was not taken";
}

double TProgramOnX::TimeExit() {
    // The pointer is moved before the clock starts, so only the click itself is timed.
    if (!Shell("xdotool mousemove --window " + FWindow + " 357 78"))
        return -1;
    const auto Start = std::chrono::steady_clock::now();
    if (!Shell("xdotool click 1"))
        return -1;
    while (FProgram.Running())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void TProgramOnX::Stop() {
    // The program goes first, while its display still exists.
    FProgram.Stop();
    FServer.Stop();
    if (!FServerLog.empty())
        std::remove(FServerLog.c_str());
}

std::pair<int, int> TProgramOnX::Origin() const {
    const std::string Info = Shell("xwininfo -id " + FWindow).value_or("");
    // Reads the number after Key, atoi skipping the blanks between; 0 if xwininfo failed or has no
    // such line.
    const auto Number = [&](const std::string& Key) {
        const auto At = Info.find(Key);
        return At == std::string::npos ? 0 : std::atoi(Info.c_str() + At + Key.size());
    };
    return {Number("Absolute upper-left X:"), Number("Absolute upper-left Y:")};
}

// The crop is in screen coordinates: with the origin at (10, 20), Picture(5, 6, 30, 40) asks for
// "30x40+15+26". Gives an empty string if the tool fails.
std::string TProgramOnX::Picture(int X, int Y, int Width, int Height) const {
    const auto [Left, Top] = Origin();
    std::ostringstream Crop;
    Crop << Width << "x" << Height << "+" << Left + X << "+" << Top + Y;
    return Shell("import -window root -crop " + Crop.str() + " ppm:-").value_or("");
}

void TProgramOnX::SaveScreen() const {
    // Null outside a running test, so this may be called only during one, TearDown included.
    const testing::TestInfo* Info = testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = std::string(Info->test_suite_name()) + "." + Info->name();
    // Parameterized tests have "/" in their names, which would otherwise be read as folders.
    for (char& C : Name)
        if (C == '/')
            C = '_';
    Shell("import -window root '" LOREM_TEST_OUTPUT "/" + Name + ".png'");
}

// A failure is kept in Error rather than raised here, and SetUp then fails each test with it.
void TLargeTextTest::SetUpTestSuite() {
    Error = Session.Start();
    if (Error.empty())
        Error = Session.Generate(Amount);
}

void TLargeTextTest::SetUp() {
    // A fatal failure here skips the test's body, but TearDown still runs and saves the screen.
    if (!Error.empty())
        FAIL() << Error;
}

void TLargeTextTest::TearDown() {
    if (HasFailure())
        Session.SaveScreen();
}

const String& TLargeTextTest::Expected() {
    // Built on the first call and kept until the process ends, so the tests share one copy of the
    // 10^8 characters.
    static const String Text = GenerateFillText(SourceText, Amount);
    return Text;
}

testing::AssertionResult TLargeTextTest::Whole(std::optional<std::string_view> Got) {
    // Tells a failed read from an empty text, which goes on to the comparison.
    if (!Got)
        return testing::AssertionFailure() << "nothing was read";
    return SameText(*Got, Expected().View());
}
