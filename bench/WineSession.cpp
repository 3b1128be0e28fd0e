/*
 * Builds a private Wine session on an X desktop and drives one Windows program in it from outside.
 * The session makes the prefix, starts its server and then the desktop process, and every program
 * is started through the loader and environment the session hands out. A program is steered two
 * ways: over a pair of pipes, one line asked and one line answered, and through xdotool on its
 * window. The answer doubles as a sign that the program is ready, so it is awaited before input is
 * sent. A session must outlive its programs, which keep a reference to it.
 */
#include "WineSession.h"

#include "Wait.h"

#include "FreshWrite.h"
#include "LayoutGeometry.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

// Name and Preset are kept as bare pointers, so they must outlive the build, as string literals
// do.
TWindowsBuild Build(const char* Name, const char* Preset, const std::string& Tree) {
    // The values go by position, in the order the struct declares its fields: a tree of /b/w32
    // gives /b/w32/app/lorem-filler.exe as the program.
    return {Name, Preset, Tree, Tree + "/app/lorem-filler.exe",
            Tree + "/bench/win32/bare_window.exe"};
}

} // namespace

const std::vector<TWindowsBuild>& WindowsBuilds() {
    // Made once, on the first call, and unchanged after, so that the pointers PresentBuilds hands
    // out stay valid.
    static const std::vector<TWindowsBuild> Builds = {
        Build("win32", "windows32", LOREM_WINDOWS_BUILD),
        Build("win64", "windows", LOREM_WINDOWS64_BUILD)};
    return Builds;
}

// The prefix path needs the desktop's folder, which works because Desktop is declared before
// FPrefix and so is built first.
TWineSession::TWineSession()
    : FPrefix(Desktop.Dir() + "/wineprefix") {
    WineEnv = {"WINEPREFIX=" + FPrefix, "WINEDEBUG=-all",
               "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
               "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    for (const char* Command : {"--make", "--start"})
        if (const RunResult Done = WineRun(Command); Done.Status != 0)
            throw std::runtime_error("cmake/wine-run " + std::string(Command) +
                                     " failed: " + Done.Err);
    // Wine's desktop process, started by the session: started by the first program that
    // shows a window, it would be in that program's process group and go with it.
    ChildProcess::Options Explorer;
    Explorer.Argv = Command("explorer.exe");
    Explorer.Argv.push_back("/desktop");
    Explorer.Env = ProgramEnv();
    FExplorer = ChildProcess(Explorer);
    // No program may start before this window exists, or that program would bring up the desktop
    // process itself.
    if (!Desktop.WaitForInstance("explorer.exe"))
        throw std::runtime_error("Wine's desktop process did not start");
}

TWineSession::~TWineSession() {
    WineRun("--stop", 30s); // the server takes every process of the prefix with it
    FExplorer.Stop();
}

// Takes the first line that the tool prints as the loader's path; output without a line break is
// taken whole. Callers may append arguments, as the constructor does for explorer.exe.
std::vector<std::string> TWineSession::Command(const std::string& Exe) const {
    const RunResult Found = RunTool({LOREM_WINE_RUN, FPrefix, "--loader", Exe}, Desktop.Env(), 30s);
    const std::string Loader = Found.Out.substr(0, Found.Out.find('\n'));
    if (Found.Status != 0 || Loader.empty())
        throw std::runtime_error("no Wine loader for " + Exe + ": " + Found.Err);
    return {Loader, Exe};
}

std::vector<std::string> TWineSession::ProgramEnv() const {
    std::vector<std::string> Env = Desktop.Env();
    Env.insert(Env.end(), WineEnv.begin(), WineEnv.end());
    return Env;
}

RunResult TWineSession::WineRun(const std::string& Command, std::chrono::milliseconds Timeout) {
    return RunTool({LOREM_WINE_RUN, FPrefix, Command}, Desktop.Env(), Timeout);
}

// A variable DISPLAY=:5 gives ":5", the eight characters of the prefix cut off; empty if the
// environment has none.
std::string TWineSession::Display() const {
    for (const std::string& Variable : Desktop.Env())
        if (Variable.rfind("DISPLAY=", 0) == 0)
            return Variable.substr(8);
    return {};
}

// Out is overwritten on failure too, so a caller that tries again never keeps an earlier attempt's
// output.
bool TWineSession::Tool(const std::vector<std::string>& Argv, std::string* Out) const {
    const RunResult Done = RunTool(Argv, Desktop.Env(), 60s);
    if (Out)
        *Out = Done.Out;
    return Done.Status == 0;
}

TWineProgram::TWineProgram(const TWineSession& Session, const std::string& Exe)
    : FSession(Session) {
    // A program that ends leaves its pipe without a reader: the write fails instead.
    signal(SIGPIPE, SIG_IGN);
    int Ask[2], Answer[2];
    if (pipe2(Ask, O_CLOEXEC) != 0 || pipe2(Answer, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes");
    ChildProcess::Options Start;
    Start.Argv = Session.Command(Exe);
    Start.Env = Session.ProgramEnv();
    Start.StdinPath = "/dev/fd/" + std::to_string(Ask[0]);
    Start.StdoutPath = "/dev/fd/" + std::to_string(Answer[1]);
    FProcess = ChildProcess(Start);
    // The program's ends are closed here once it has started: while this process held the writing
    // end of Answer, a read would never see the end of file when the program dies.
    close(Ask[0]);
    close(Answer[1]);
    FAsk = Ask[1];
    FAnswer = Answer[0];
    // A search fails when a window goes while it looks: it is made again.
    std::string Found;
    // A program that has ended also stops the wait, so that a failed start is reported at once and
    // not after 60 seconds; the check below tells the two apart.
    const bool Shown = WaitUntil(
        [&] {
            return !FProcess.Running() || (FSession.Tool({"xdotool", "search", "--onlyvisible",
                                                          "--name", "^Lorem Filler$"},
                                                         &Found) &&
                                           !Found.empty());
        },
        std::chrono::seconds(60), std::chrono::milliseconds(50));
    if (!Shown || !FProcess.Running())
        throw std::runtime_error("the program showed no window");
    // The search prints one window id a line; the first is used.
    FWindow = Found.substr(0, Found.find('\n'));
    // The window takes input once its thread is idle.
    if (FreshWrite(0) < 0)
        throw std::runtime_error("the program does not answer");
}

TWineProgram::~TWineProgram() {
    close(FAsk);
    close(FAnswer);
    FProcess.Stop();
    // Its window goes with it before the next program's is looked for.
    WaitUntil(
        [&] {
            return !FSession.Tool({"xwininfo", "-id", FWindow});
        },
        std::chrono::seconds(10), std::chrono::milliseconds(50));
}

// Sends the length as a line and blocks until a line comes back: 4096 goes out as "4096\n", and
// "0.002\n" comes back as 0.002. Zero serves as a plain question whether the program is idle.
double TWineProgram::FreshWrite(std::size_t Length) {
    const std::string Line = std::to_string(Length) + "\n";
    if (write(FAsk, Line.data(), Line.size()) != ssize_t(Line.size()))
        return -1;
    std::string Answer;
    char Byte;
    // One byte at a time, so that nothing after the line break is taken from the next answer. A
    // program that ends closes the pipe, and an empty answer becomes -1.
    while (read(FAnswer, &Byte, 1) == 1 && Byte != '\n')
        Answer += Byte;
    return Answer.empty() ? -1 : std::stod(Answer);
}

bool TWineProgram::SetAmount(std::int32_t Amount) {
    // Positions are relative to the window, so it does not matter where the window manager put it.
    const Layout::TBox Box = Layout::InWindow("edtAmount");
    const Layout::TBox Generate = Layout::InWindow("btnGenerate");
    std::vector<std::string> Argv = {"xdotool",
                                     "mousemove",
                                     "--window",
                                     FWindow,
                                     std::to_string(Box.Left + 22),
                                     std::to_string(Box.CentreY()),
                                     "click",
                                     "1",
                                     "key",
                                     "End"};
    // These are further keys of the same key command. With the caret at the end they clear up to
    // twelve characters; a longer text would keep its beginning.
    Argv.insert(Argv.end(), 12, "BackSpace");
    // type takes every word after it as text: the move is a command of its own.
    return FSession.Tool(Argv) && FSession.Tool({"xdotool", "type", std::to_string(Amount)}) &&
           FSession.Tool({"xdotool", "mousemove", "--window", FWindow,
                          std::to_string(Generate.CentreX()), std::to_string(Generate.CentreY()),
                          "sleep", "0.3"});
}

std::vector<const TWindowsBuild*>
PresentBuilds(const char* Bench, const std::function<bool(const TWindowsBuild&)>& Has) {
    std::vector<const TWindowsBuild*> Present;
    for (const TWindowsBuild& Of : WindowsBuilds()) {
        if (Has(Of))
            Present.push_back(&Of);
        else
            std::fprintf(stderr,
                         "%s: no %s build at %s; build it with: cmake --preset %s "
                         "-DLOREM_BUILD_BENCH=ON && cmake --build --preset %s\n",
                         Bench, Of.Name, Of.Tree.c_str(), Of.Preset, Of.Preset);
    }
    return Present;
}
