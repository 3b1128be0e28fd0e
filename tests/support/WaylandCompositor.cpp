/*
 * Starts a headless sway or weston in a new folder under /tmp and runs clients against it. The
 * constructor makes the folders and their owner first, then the configuration and the process,
 * waits for the socket, and for sway adds the held keyboard last. Run, Sway and Keys start Wayland
 * clients with Env, which looks the socket up in FDir; RunX goes through XClient and the X display
 * read at the start.
 */
#include "WaylandCompositor.h"

#include "Files.h"
#include "Wait.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The unprivileged user of a run as root.
constexpr uid_t Nobody = 65534;

bool AsRoot() {
    return getuid() == 0;
}

std::string Trimmed(std::string Text) {
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' '))
        Text.pop_back();
    return Text;
}

// The compositor's socket, once it is made: the compositor is ready then.
std::string SocketIn(const std::string& Dir) {
    // The socket's lock file, such as wayland-1.lock, has the same prefix, so the type is checked
    // too.
    for (const auto& Entry : fs::directory_iterator(Dir))
        if (Entry.path().filename().string().rfind("wayland-", 0) == 0 && Entry.is_socket())
            return Entry.path().filename().string();
    return {};
}

} // namespace

TWaylandCompositor::TWaylandCompositor(TKind Kind)
    : FKind(Kind) {
    static int Count = 0;
    // A socket's path must be short.
    FDir = "/tmp/lorem-wl-" + std::to_string(getpid()) + "-" + std::to_string(++Count);
    // An earlier process with the same id may have left these folders, and an old socket or
    // x-display in them would look like a compositor that is ready.
    fs::remove_all(FDir);
    fs::remove_all(FDir + "-clients");
    fs::create_directories(FDir + "/home");
    fs::create_directories(FDir + "-clients");
    fs::permissions(FDir, fs::perms::owner_all);
    fs::permissions(FDir + "-clients", fs::perms::owner_all);
    // The clients' folder is not given away: Wayland clients run as root then, and a runtime
    // folder should belong to its user.
    if (AsRoot())
        for (const std::string& Path : {FDir, FDir + "/home"})
            if (chown(Path.c_str(), Nobody, Nobody) != 0)
                throw std::runtime_error("cannot give " + Path + " to nobody");

    ChildProcess::Options Start;
    if (Kind == TKind::Weston) {
        // The protocol log tells what the clients ask of the compositor.
        Start.Argv = {
            "weston",        "--backend=headless-backend.so", "--no-config",
            "--idle-time=0", "--socket=wayland-test",         "--logger-scopes=log,proto"};
    } else {
        // Alt+F4 closes the focused window, as desktops bind it; the X display goes to a file.
        std::ofstream Config(FDir + "/sway.config");
        Config << (Kind == TKind::Sway ? "xwayland disable\n" : "xwayland enable\n")
               << "bindsym Mod1+F4 kill\n";
        // The name is written to x-display.new and then renamed, so x-display is never seen half
        // written; its existence is the sign that Xwayland's display is known.
        if (Kind == TKind::SwayWithXwayland)
            Config << "exec sh -c 'echo \"$DISPLAY\" > " << FDir << "/x-display.new && mv " << FDir
                   << "/x-display.new " << FDir << "/x-display'\n";
        // Closed here so that the whole configuration is on disk before sway reads it.
        Config.close();
        Start.Argv = {"sway", "-c", FDir + "/sway.config"};
    }
    Start.Argv = AsUser(Start.Argv);
    Start.Env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + FDir + "/home",
                 "XDG_RUNTIME_DIR=" + FDir,           "WLR_BACKENDS=headless",
                 "WLR_LIBINPUT_NO_DEVICES=1",         "WLR_RENDERER=pixman"};
    Start.StdoutPath = Start.StderrPath = FDir + "/compositor.log";
    FProcess = ChildProcess(Start);
    // A compositor that dies ends the wait at once instead of after 20 seconds. The wait is then
    // true as well, so Running is asked again below.
    const bool Ready = WaitUntil(
        [&] {
            return !FProcess.Running() ||
                   (!SocketIn(FDir).empty() &&
                    (Kind != TKind::SwayWithXwayland || fs::exists(FDir + "/x-display")));
        },
        20s);
    if (!Ready || !FProcess.Running())
        throw std::runtime_error("the compositor did not start:\n" +
                                 ReadFile(FDir + "/compositor.log"));
    if (Kind == TKind::SwayWithXwayland)
        FXDisplay = Trimmed(ReadFile(FDir + "/x-display"));
    // Not for weston, as HoldKeyboard asks swaymsg about the seat.
    if (Kind != TKind::Weston)
        HoldKeyboard();
}

// The seat gets a keyboard for the whole session, a virtual one that a wtype asleep holds: a
// window then has its keyboard from the start, and the keys of each later wtype reach it all (a
// keyboard made for one wtype alone would come with its first keys, which a window still
// setting that keyboard up loses).
void TWaylandCompositor::HoldKeyboard() {
    ChildProcess::Options Start;
    // wtype sleeps for milliseconds: 86400000 are 24 hours, longer than a test session.
    Start.Argv = {"wtype", "-s", "86400000"};
    Start.Env = Env();
    FKeyboard = ChildProcess(Start);
    const auto HasKeyboard = [&] {
        // A seat without any device reports capabilities 0, so the keyboard is there once that
        // text is gone from the answer.
        return Sway({"-t", "get_seats"}).find("\"capabilities\": 0") == std::string::npos;
    };
    if (!WaitUntil(HasKeyboard, 20s))
        throw std::runtime_error("the seat got no keyboard");
}

TWaylandCompositor::~TWaylandCompositor() {
    // The processes end first, so that they do not write into the folders while these are removed.
    Stop();
    std::error_code Ignored;
    fs::remove_all(FDir, Ignored);
    fs::remove_all(FDir + "-clients", Ignored);
}

std::vector<std::string> TWaylandCompositor::Env() const {
    // WAYLAND_DISPLAY is an absolute path, which libwayland takes as it is, without looking in
    // XDG_RUNTIME_DIR. The socket is looked up at each call, so the compositor must be running.
    return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + FDir + "/home", "LANG=C.UTF-8",
            "XDG_RUNTIME_DIR=" + FDir + "-clients",
            "WAYLAND_DISPLAY=" + FDir + "/" + SocketIn(FDir)};
}

std::vector<std::string> TWaylandCompositor::AsUser(std::vector<std::string> Argv) const {
    if (AsRoot())
        Argv.insert(Argv.begin(), {"setpriv", "--reuid=" + std::to_string(Nobody),
                                   "--regid=" + std::to_string(Nobody), "--clear-groups", "--"});
    return Argv;
}

RunResult TWaylandCompositor::Run(const std::vector<std::string>& Argv,
                                  std::chrono::milliseconds Timeout) const {
    return RunTool(Argv, Env(), Timeout);
}

ChildProcess::Options TWaylandCompositor::XClient(const std::vector<std::string>& Argv) const {
    ChildProcess::Options Start;
    Start.Argv = AsUser(Argv);
    Start.Env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + FDir + "/home", "LANG=C.UTF-8",
                 "DISPLAY=" + FXDisplay};
    return Start;
}

RunResult TWaylandCompositor::RunX(const std::vector<std::string>& Argv,
                                   std::chrono::milliseconds Timeout) const {
    const ChildProcess::Options Start = XClient(Argv);
    return RunTool(Start.Argv, Start.Env, Timeout);
}

std::string TWaylandCompositor::Sway(const std::vector<std::string>& Arguments) const {
    std::vector<std::string> Argv = {"swaymsg", "-s", ""};
    // The name of sway's IPC socket holds its process id, so it is found by its prefix.
    for (const auto& Entry : fs::directory_iterator(FDir))
        if (Entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
            Argv[2] = Entry.path().string();
    Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
    const RunResult Result = Run(Argv);
    if (Result.Status != 0)
        throw std::runtime_error("swaymsg: " + Result.Out + Result.Err);
    return Result.Out;
}

void TWaylandCompositor::Keys(const std::vector<std::string>& Keys) const {
    std::vector<std::string> Argv = {"wtype"};
    Argv.insert(Argv.end(), Keys.begin(), Keys.end());
    const RunResult Result = Run(Argv);
    if (Result.Status != 0)
        throw std::runtime_error("wtype: " + Result.Err);
}

void TWaylandCompositor::Stop() {
    // The keyboard's wtype is a client of the compositor, so it ends while its server still runs.
    FKeyboard.Stop();
    FProcess.Stop();
}
