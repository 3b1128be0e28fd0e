/*
 * Runs Windows programs under Wine inside an X desktop session, in a Wine prefix that belongs to
 * the session. SetUp copies a prepared prefix, starts Wine in it and, where the session asks for
 * it, the desktop process; only then can programs be started. Every Wine command line is built by
 * WineStart except the calls that start and stop Wine itself. FPrefix ties the steps together: it
 * names the prefix to run in, identifies its processes, and while empty tells that there is no
 * Wine to stop or wait for.
 */
#include "WineDesktopTest.h"

#include "Files.h"
#include "Proc.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The processes that run in Prefix, which every process of Wine's carries in its environment,
// each as its id and command line.
std::vector<std::pair<pid_t, std::string>> PrefixProcesses(const std::string& Prefix) {
    // Compared with whole variables, so /a/wineprefix does not also match a process of
    // /a/wineprefix2.
    const std::string Entry = "WINEPREFIX=" + Prefix;
    std::vector<std::pair<pid_t, std::string>> Found;
    for (const pid_t Pid : Processes()) {
        const std::vector<std::string> Variables = Environment(Pid);
        if (std::find(Variables.begin(), Variables.end(), Entry) == Variables.end())
            continue;
        std::string Command;
        for (const std::string& Arg : CommandLine(Pid))
            Command += (Command.empty() ? "" : " ") + Arg;
        Found.emplace_back(Pid, Command);
    }
    return Found;
}

void KillPrefixProcesses(const std::string& Prefix) {
    // The signal is sent without waiting, so a killed process may still be listed for a moment.
    for (const auto& [Pid, Command] : PrefixProcesses(Prefix))
        kill(Pid, SIGKILL);
}

} // namespace

std::string WineDesktopTest::WindowsProgram(const std::string& InBuild) {
    return std::string(LOREM_WINDOWS_BUILD) + "/" + InBuild;
}

bool WineDesktopTest::WindowsBuildIs32Bit() {
    // The PE header's offset at 0x3c, and after its signature the machine: 0x14c for x86.
    std::ifstream Exe(WindowsProgram("app/lorem-filler.exe"), std::ios::binary);
    std::uint32_t Header = 0;
    std::uint16_t Machine = 0;
    Exe.seekg(0x3c);
    Exe.read(reinterpret_cast<char*>(&Header), sizeof Header);
    // With a header offset of 0x80 the four signature bytes end at 0x84, where the two bytes of
    // the machine are read.
    Exe.seekg(Header + 4);
    Exe.read(reinterpret_cast<char*>(&Machine), sizeof Machine);
    // A file that cannot be opened or is too short leaves the stream failed, which gives false.
    return Exe && Machine == 0x14c;
}

void WineDesktopTest::SetUp() {
    // Checked before the session is set up, so a skipped test starts nothing and leaves FPrefix
    // empty.
    if (!fs::exists(WindowsProgram("CMakeCache.txt"))) {
        const std::string Why = "the Windows build is not there (" LOREM_WINDOWS_BUILD
                                "); make it with: cmake --preset windows32 -DLOREM_BUILD_TESTS=ON "
                                "&& cmake --build --preset windows32";
        // Being set is enough, whatever the value: a missing build then fails the test instead of
        // skipping it.
        if (std::getenv("LOREM_REQUIRE_WINDOWS_BUILD"))
            FAIL() << Why;
        GTEST_SKIP() << Why;
    }
    DesktopSession::SetUp();
    FPrefix = SessionDir() + "/wineprefix";
    // What an earlier run of this test left when it was killed by its time limit.
    KillPrefixProcesses(FPrefix);
    KeepLogOnFailure("wine.log");

    if (!fs::exists(LOREM_WINE_TEMPLATE "/system.reg"))
        throw std::runtime_error("the test run's Wine prefix " LOREM_WINE_TEMPLATE
                                 " is not there (the test wine_prefix_for_tests makes it)");
    // cp makes FPrefix itself the copy only while that directory does not exist; otherwise the
    // template would land one level below it.
    const RunResult Copied = RunTool({"cp", "-a", LOREM_WINE_TEMPLATE, FPrefix}, ToolEnv(), 120s);
    if (Copied.Status != 0)
        throw std::runtime_error("cannot copy the Wine prefix: " + Copied.Err);
    const RunResult Started = RunTool({LOREM_WINE_RUN, FPrefix, "--start"}, ToolEnv(), 120s);
    if (Started.Status != 0)
        throw std::runtime_error("Wine did not start: " + Started.Err);
    if (SessionStartsDesktop)
        StartDesktopProcess();
}

void WineDesktopTest::StartDesktopProcess() {
    // Started by the session rather than by the first program that shows a window, as Wine
    // does on its own: in that program's process group it would go when the program is
    // stopped, and the clipboard with it.
    ChildProcess::Options Start = WineStart("explorer.exe", {"/desktop"});
    Start.StdoutPath = Start.StderrPath = SessionDir() + "/wine.log";
    FDesktop = ChildProcess(Start);
    // Its windows on the X server tell that it has taken the desktop.
    const bool Ready = WaitUntil(
        [&] {
            // A process that has ended also ends the wait, so a failed start is reported at once
            // and not after the full minute.
            return !FDesktop.Running() ||
                   RunTool({"xdotool", "search", "--classname", "^explorer\\.exe$"}, ToolEnv())
                           .Status == 0;
        },
        60s);
    // Ready is true for an ended process too, hence the second look at whether it runs.
    if (!Ready || !FDesktop.Running())
        throw std::runtime_error("Wine's desktop process did not start:\n" +
                                 ReadFile(SessionDir() + "/wine.log"));
}

bool WineDesktopTest::DesktopProcessRunning() const {
    const auto Found = PrefixProcesses(FPrefix);
    // Goes by the joined command lines and not by FDesktop, so a desktop process that Wine started
    // on its own counts as well.
    return std::any_of(Found.begin(), Found.end(), [](const auto& Process) {
        return Process.second.find("explorer.exe /desktop") != std::string::npos;
    });
}

void WineDesktopTest::StopSession() {
    if (FPrefix.empty())
        return;
    // The server takes every process of the prefix with it.
    RunTool({LOREM_WINE_RUN, FPrefix, "--stop"}, ToolEnv(), 30s);
    FDesktop.Stop();
    // Processes may take a moment to go after the server has stopped; only those that outlast the
    // wait are a failure.
    if (!WaitUntil([&] { return PrefixProcesses(FPrefix).empty(); })) {
        std::string Left;
        for (const auto& [Pid, Command] : PrefixProcesses(FPrefix))
            Left += "\n" + std::to_string(Pid) + " " + Command;
        // This does not leave the function, so the remaining processes are still killed.
        ADD_FAILURE() << "Wine left processes running after its server was stopped:" << Left;
        KillPrefixProcesses(FPrefix);
    }
}

ChildProcess::Options WineDesktopTest::WineStart(const std::string& Exe,
                                                 const std::vector<std::string>& Args,
                                                 const std::vector<std::string>& Extra) const {
    ChildProcess::Options Start;
    Start.Argv = {LOREM_WINE_RUN, FPrefix, Exe};
    Start.Argv.insert(Start.Argv.end(), Args.begin(), Args.end());
    // Extra reaches this one program only: the desktop process and the clipboard helper are
    // started without ProgramEnv.
    Start.Env = WithVariables(ToolEnv(), Extra);
    return Start;
}

void WineDesktopTest::StartWindowsProgram(const std::string& Exe,
                                          const std::vector<std::string>& Args,
                                          const std::string& WindowName) {
    if (!fs::exists(Exe))
        throw std::runtime_error(Exe + " is not there: cmake --build --preset windows");
    ShowProgram(WineStart(Exe, Args, ProgramEnv), WindowName);
    Snapshot("started");
}

bool WineDesktopTest::ClipboardReachedProgram(const std::string& Text) {
    if (FPrefix.empty())
        return true;
    ChildProcess::Options Start =
        WineStart(WindowsProgram("tests/win32/clipboard_wait.exe"), {Text});
    Start.StdoutPath = Start.StderrPath = SessionDir() + "/clipboard-wait.log";
    ChildProcess Wait(Start);
    // A helper that is still running after the minute gives no status, which is unequal to 0 and
    // so counts as not reached.
    return Wait.WaitFor(60s) == 0;
}

int WineDesktopTest::RunWindowsProgram(const std::string& Exe, const std::vector<std::string>& Args,
                                       std::chrono::milliseconds Timeout) {
    if (!fs::exists(Exe))
        throw std::runtime_error(Exe + " is not there: cmake --build --preset windows");
    ChildProcess::Options Start = WineStart(Exe, Args, ProgramEnv);
    Start.StdoutPath = Start.StderrPath = SessionDir() + "/program.log";
    Program() = ChildProcess(Start);
    const auto Status = Program().WaitFor(Timeout);
    // No status means the time ran out; an exit status of 0 is still a status and is returned.
    if (!Status)
        throw std::runtime_error(Exe + " did not end");
    return *Status;
}
