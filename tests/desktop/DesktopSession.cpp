/*
 * Gives a desktop test its own X server, window manager and session folder, and drives the program
 * in it from outside with command-line tools such as xdotool, xprop, xwininfo, xclip and import.
 * SetUp has to run first, since it makes the folder and starts the display that the tools connect
 * to. ShowProgram then starts the program and stores its window id in FWindow, which the calls for
 * input, properties and geometry rely on. Clipboard tests work through a chain of xclip processes,
 * of which the newest is taken as the holder. TearDown saves the evidence of a failed test before
 * it stops the processes and removes the folder.
 */
#include "DesktopSession.h"

#include "Files.h"
#include "Proc.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The value of "Key:" on a line of xwininfo's report.
int ReportNumber(const std::string& Report, const std::string& Key) {
    // The search is case-sensitive and takes the first match, so "Width:" does not stop at a
    // "width:" inside another label.
    const auto At = Report.find(Key);
    if (At == std::string::npos)
        throw std::runtime_error("xwininfo reported no '" + Key + "':\n" + Report);
    // stoi skips the blanks after the key and stops at the end of the number, so the rest of the
    // report does no harm. A minus sign is read too, for a window partly off the screen.
    return std::stoi(Report.substr(At + Key.size()));
}

Rect ReportRect(const std::string& Report) {
    return {ReportNumber(Report, "Absolute upper-left X:"),
            ReportNumber(Report, "Absolute upper-left Y:"), ReportNumber(Report, "Width:"),
            ReportNumber(Report, "Height:")};
}

// The tools' geometry form: a width of 100 and a height of 50 at (10, 20) give "100x50+10+20".
std::string CropGeometry(const Rect& R) {
    return std::to_string(R.Width) + "x" + std::to_string(R.Height) + "+" + std::to_string(R.X) +
           "+" + std::to_string(R.Y);
}

// Names the test's folders, so it works only while a test is running. A parameterized test has
// slashes in its name, which would make nested folders: "Desktop/SealedText.X/0" becomes
// "Desktop_SealedText.X_0".
std::string TestId() {
    const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
    std::string Id = std::string(Info->test_suite_name()) + "." + Info->name();
    for (char& C : Id)
        if (C == '/')
            C = '_';
    return Id;
}

} // namespace

std::string DesktopSession::ArtifactsDir() {
    return LOREM_DESKTOP_ARTIFACTS;
}

std::vector<std::string> WithVariables(std::vector<std::string> Env,
                                       const std::vector<std::string>& Vars) {
    for (const std::string& Var : Vars) {
        // The '=' belongs to the compared name, so that "PATH=" does not replace "PATHEXT=...".
        // Each entry of Vars must therefore contain one.
        const std::string Name = Var.substr(0, Var.find('=') + 1);
        const auto Same = std::find_if(Env.begin(), Env.end(),
                                       [&](const std::string& V) { return V.rfind(Name, 0) == 0; });
        if (Same != Env.end())
            *Same = Var;
        else
            Env.push_back(Var);
    }
    return Env;
}

WindowWatch::WindowWatch(const DesktopSession& Session, const std::string& Window)
    : FLog(Session.SessionDir() + "/xev-" + Window + ".log") {
    ChildProcess::Options Watch;
    // xev writes to a file here, where its output would be held back in blocks; stdbuf makes it
    // arrive line by line, so that Saw finds an event soon after it happens.
    Watch.Argv = {"stdbuf", "-oL",       "xev",    "-id",     Window,
                  "-event", "structure", "-event", "property"};
    Watch.Env = Session.ToolEnv();
    Watch.StdoutPath = FLog;
    FWatcher = ChildProcess(Watch);
    // A property of our own marks the moment the watcher listens.
    const bool Listening = WaitUntil([&] {
        // Set again on every round, because a change made before xev listens is never reported to
        // it. Setting the same value again still raises a property event.
        Session.Tool({"xprop", "-id", Window, "-f", "_LOREM_TEST_SYNC", "8s", "-set",
                      "_LOREM_TEST_SYNC", "1"});
        return Saw("_LOREM_TEST_SYNC");
    });
    if (!Listening)
        throw std::runtime_error("xev did not listen to window " + Window);
}

// Searches everything logged since the watch began, so an event once seen stays seen; it cannot
// tell a second occurrence from the first.
bool WindowWatch::Saw(const std::string& What) const {
    return Events().find(What) != std::string::npos;
}

std::string WindowWatch::Events() const {
    return ReadFile(FLog);
}

void DesktopSession::SetUp() {
    FFailureDir = ArtifactsDir() + "/failures/" + TestId();
    fs::remove_all(FFailureDir);

    // Under the build folder rather than in /tmp, so that a test killed by its time limit
    // leaves nothing behind that its next run does not sweep away.
    FSession = ArtifactsDir() + "/sessions/" + TestId();
    fs::remove_all(FSession);
    fs::create_directories(FSession + "/home");

    StartXServer();
    // The server hands the keyboard's map over to the device of the test extension with the
    // first key that comes through it, and tells its clients of a new map; a window manager
    // then grabs its keys afresh, and a key pressed in between (Alt+F4) slips past it. That
    // first key goes now, before anyone listens.
    Tool({"xdotool", "key", "shift"});
    StartWindowManager();
}

// The order matters: the screenshot needs the running server, and the logs must be copied out
// before the session folder goes.
void DesktopSession::TearDown() {
    const bool Failed = HasFailure();
    // Without a display there is nothing to photograph.
    if (Failed && !FDisplay.empty()) {
        try {
            Snapshot("at-failure");
        } catch (const std::exception& E) {
            std::cerr << "No screenshot at the failure: " << E.what() << "\n";
        }
    }
    if (Failed && !FSession.empty()) {
        // The error code keeps a log that was never written, or a folder that cannot be made, from
        // throwing and skipping the shutdown below.
        std::error_code Ignored;
        fs::create_directories(FFailureDir, Ignored);
        for (const auto& Log : FLogs)
            fs::copy_file(FSession + "/" + Log, FFailureDir + "/" + Log,
                          fs::copy_options::overwrite_existing, Ignored);
        std::cerr << "Screenshots of this test are kept in " << FFailureDir << ":";
        for (const auto& S : FSnapshots)
            std::cerr << " " << fs::path(S).filename().string();
        std::cerr << "\nThe program said:\n" << ReadFile(FSession + "/program.log") << "\n";
    }

    // The X clients are stopped before the server, which goes last, so that they do not lose their
    // connection while still running.
    FClipboardOwners.clear();
    StopSession();
    FProgram.Stop();
    FWindowManager.Stop();
    FXServer.Stop();
    if (!FSession.empty()) {
        std::error_code Ignored;
        fs::remove_all(FSession, Ignored);
    }
    // A test may take snapshots of its own, and those land in the failure folder; they are kept
    // only if it failed.
    if (!Failed) {
        std::error_code Ignored;
        fs::remove_all(FFailureDir, Ignored);
    }
}

void DesktopSession::StartXServer() {
    // By default an X server resets when its last client disconnects. The tools come and go as
    // clients, and the first xdotool runs before any window manager is connected, so a reset would
    // undo what it did.
    FXServer = StartXvfb({"-noreset"}, FSession + "/xvfb.log", FDisplay);
}

void DesktopSession::StartWindowManager() {
    const TWindowManager Manager = WindowManager();
    // An empty command means that the session runs without a window manager; ShowProgram then
    // skips its wait for frame and focus.
    if (!Manager.Command.empty())
        FWindowManager = ::StartWindowManager(Manager, FDisplay, FSession, FSession + "/wm.log");
}

// Returns only once the window is visible and, under a window manager, framed and focused;
// otherwise it throws. The program's two output streams share one log, which ProgramOutput reads.
void DesktopSession::ShowProgram(ChildProcess::Options Start, const std::string& WindowName) {
    Start.StdoutPath = Start.StderrPath = FSession + "/program.log";
    FProgram = ChildProcess(Start);

    // Polling rather than xdotool's --sync, so that a program that dies at start fails
    // the test at once, with what it said.
    const std::string Pid = std::to_string(FProgram.Pid());
    // A window id left from an earlier start would end the wait below at once.
    FWindow.clear();
    WaitUntil(
        [&] {
            // Ends the wait early with FWindow still empty, which the check after it reports as a
            // failure.
            if (!FProgram.Running())
                return true;
            // With --all a window must match both the process and the name; xdotool otherwise
            // accepts either. The name is a regular expression, anchored so that a longer title
            // does not match. RunTool is used because finding nothing yet is no error here.
            const RunResult Found = RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                             Pid, "--name", "^" + WindowName + "$"},
                                            ToolEnv());
            if (Found.Status == 0 && !Found.Out.empty())
                FWindow = Found.Out.substr(0, Found.Out.find('\n'));
            return !FWindow.empty();
        },
        60s);
    if (FWindow.empty()) {
        // What a person would look at next: is it still there, where does it wait, and
        // what does the server show.
        const bool Alive = FProgram.Running();
        std::string Where;
        if (Alive)
            for (const pid_t Task : Threads(FProgram.Pid())) {
                const std::string Of = "task/" + std::to_string(Task) + "/";
                Where += std::to_string(Task) + " " + ProcFile(FProgram.Pid(), Of + "comm") +
                         "  waits in " + ProcFile(FProgram.Pid(), Of + "wchan") + "\n" +
                         ProcFile(FProgram.Pid(), Of + "stack");
            }
        const RunResult Tree = RunTool({"xwininfo", "-root", "-tree"}, ToolEnv());
        throw std::runtime_error("the program showed no window \"" + WindowName + "\" (" +
                                 (Alive ? "still running" : "it has ended") + "); it said:\n" +
                                 ReadFile(FSession + "/program.log") + "\nits threads:\n" + Where +
                                 "\nthe server's windows:\n" + Tree.Out + Tree.Err);
    }

    // Framed by the window manager and holding the keyboard focus, as a user finds it.
    const bool Ready = WaitUntil([&] {
        if (WindowManager().Command.empty())
            return true;
        if (Property("_NET_FRAME_EXTENTS").empty())
            return false;
        // xprop gives the active window in hexadecimal after a '#', while xdotool gave FWindow in
        // decimal, so both are compared as numbers: "# 0x1400003" equals "20971523".
        const std::string Active = RootProperty("_NET_ACTIVE_WINDOW");
        const auto Hash = Active.find('#');
        return Hash != std::string::npos &&
               std::stoul(Active.substr(Hash + 1), nullptr, 16) == std::stoul(FWindow);
    });
    if (!Ready)
        throw std::runtime_error("the window manager did not frame and focus the window");
}

std::string DesktopSession::ProgramOutput() const {
    return ReadFile(FSession + "/program.log");
}

std::vector<std::string> DesktopSession::ToolEnv() const {
    // Only PATH comes from the test's own environment, so a developer's display, home folder or
    // language does not affect the tools.
    return {"DISPLAY=" + FDisplay, "PATH=" + InheritedPath(), "HOME=" + FSession + "/home",
            "LANG=C.UTF-8"};
}

// For tools whose failure is an error of the test: a non-zero status throws with the command and
// what it said. Where failure is an expected answer, RunTool is called directly.
std::string DesktopSession::Tool(const std::vector<std::string>& Argv) const {
    const RunResult Result = RunTool(Argv, ToolEnv());
    if (Result.Status != 0) {
        std::string Command;
        for (const auto& A : Argv)
            Command += " " + A;
        throw std::runtime_error("'" + Command.substr(1) + "' failed (" +
                                 std::to_string(Result.Status) + "): " + Result.Err);
    }
    return Result.Out;
}

namespace {

// xprop prints "NAME(TYPE) = value" or "NAME(TYPE):" followed by indented lines.
std::string PropertyValue(const std::string& Report) {
    // xprop reports a missing property in words, and callers see it as an empty value.
    if (Report.find("not found") != std::string::npos ||
        Report.find("no such atom") != std::string::npos)
        return {};
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5" is cut after the ')', and the separators are
    // then skipped, leaving "1, 1, 20, 5".
    auto At = Report.find(')');
    if (At == std::string::npos)
        At = Report.find_first_of(":=");
    else
        ++At;
    std::string Value = Report.substr(At);
    const auto Start = Value.find_first_not_of(" =:\t\n");
    if (Start == std::string::npos)
        return {};
    Value.erase(0, Start);
    while (!Value.empty() && (Value.back() == '\n' || Value.back() == ' '))
        Value.pop_back();
    return Value;
}

} // namespace

std::string DesktopSession::Property(const std::string& Name) const {
    return PropertyValue(Tool({"xprop", "-id", FWindow, Name}));
}

std::string DesktopSession::RootProperty(const std::string& Name) const {
    return PropertyValue(Tool({"xprop", "-root", Name}));
}

Rect DesktopSession::ClientRect() const {
    return ReportRect(Tool({"xwininfo", "-id", FWindow}));
}

// Throws if the window no longer exists, since xwininfo then fails; a caller waiting for the
// window to go must treat that as gone.
bool DesktopSession::Viewable() const {
    return Tool({"xwininfo", "-id", FWindow}).find("Map State: IsViewable") != std::string::npos;
}

// The four numbers are the frame's left, right, top and bottom widths, in that order. stoi skips
// the blank after each comma.
std::vector<int> DesktopSession::FrameExtents() const {
    std::vector<int> Extents;
    std::istringstream In(Property("_NET_FRAME_EXTENTS"));
    for (std::string Item; std::getline(In, Item, ',');)
        Extents.push_back(std::stoi(Item));
    if (Extents.size() != 4)
        throw std::runtime_error("the window has no frame extents");
    return Extents;
}

Rect DesktopSession::FrameRect() const {
    const Rect Client = ClientRect();
    const auto E = FrameExtents();
    // With extents 1, 1, 20, 5, a client of 640 by 400 at (101, 121) has a frame of 642 by 425 at
    // (100, 101).
    return {Client.X - E[0], Client.Y - E[2], Client.Width + E[0] + E[1],
            Client.Height + E[2] + E[3]};
}

Rect DesktopSession::ScreenRect() const {
    return ReportRect(Tool({"xwininfo", "-root"}));
}

std::vector<std::string> DesktopSession::VisibleProgramWindows() const {
    // xdotool fails when it finds no window; here that simply gives an empty list.
    const RunResult Found = RunTool(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(FProgram.Pid())}, ToolEnv());
    std::vector<std::string> Windows;
    std::istringstream In(Found.Out);
    for (std::string Line; std::getline(In, Line);)
        if (!Line.empty())
            Windows.push_back(Line);
    return Windows;
}

void DesktopSession::Key(const std::vector<std::string>& Keys) const {
    std::vector<std::string> Argv = {"xdotool", "key", "--delay", "20"};
    Argv.insert(Argv.end(), Keys.begin(), Keys.end());
    Tool(Argv);
}

void DesktopSession::Type(const std::string& Text) const {
    // The "--" lets a text that begins with '-' be typed rather than read as an option.
    Tool({"xdotool", "type", "--delay", "20", "--", Text});
}

void DesktopSession::Click(Point InClient) const {
    // The server takes the move before the click; no need to wait for it in between.
    Tool({"xdotool", "mousemove", "--window", FWindow, std::to_string(InClient.X),
          std::to_string(InClient.Y), "click", "1"});
}

void DesktopSession::ClickOnScreen(Point OnScreen) const {
    Tool({"xdotool", "mousemove", std::to_string(OnScreen.X), std::to_string(OnScreen.Y), "click",
          "1"});
}

void DesktopSession::ClickCloseBox() const {
    // Openbox puts the close box rightmost in the title bar.
    const Rect Client = ClientRect();
    // Ten pixels in from the client's right edge, at half the title bar's height: a client 640
    // wide at (101, 121) under a bar of 20 is clicked at (731, 111).
    ClickOnScreen({Client.X + Client.Width - 10, Client.Y - FrameExtents()[2] / 2});
}

void DesktopSession::OfferClipboard(const std::string& Text) {
    // A program that never gets the text from one owner gets it from the next: the one before
    // ends as it loses the clipboard.
    constexpr int Owners = 3;
    for (int Owner = 0; Owner < Owners; ++Owner) {
        // Numbered by the owners started so far in this test, so no owner overwrites the file of
        // an earlier one.
        const std::string Path =
            FSession + "/clipboard-" + std::to_string(FClipboardOwners.size()) + ".txt";
        WriteFile(Path, Text);
        ChildProcess::Options Start;
        // -quiet keeps it in the foreground, as our child; it ends when it loses the clipboard.
        Start.Argv = {"xclip", "-quiet", "-selection", "clipboard", "-i", Path};
        Start.Env = ToolEnv();
        FClipboardOwners.emplace_back(Start);
        // xclip takes the clipboard some time after it starts; reading the text back shows that it
        // has done so.
        const bool Owned = WaitUntil([&] {
            const RunResult Read = RunTool({"xclip", "-o", "-selection", "clipboard"}, ToolEnv());
            return Read.Status == 0 && Read.Out == Text;
        });
        if (!Owned)
            throw std::runtime_error("xclip did not take the clipboard");
        if (ClipboardReachedProgram(Text))
            return;
        std::cerr << "The program did not get the clipboard's text from xclip " << Owner + 1
                  << "; another one offers it.\n";
    }
    throw std::runtime_error("the program did not see the clipboard's new text \"" + Text +
                             "\" from " + std::to_string(Owners) + " owners");
}

void DesktopSession::ClipboardTakenOverBy(const std::function<void()>& Action) {
    // Whoever holds the clipboard now loses it when the program takes it over.
    if (FClipboardOwners.empty() || !FClipboardOwners.back().Running())
        OfferClipboard("lorem-desktop-test-marker-" + std::to_string(FClipboardOwners.size()));
    // Fetched after the offer above, so that it is the newest owner. Action must not offer the
    // clipboard itself: that would end this xclip too and pass for the program's doing.
    ChildProcess& Owner = FClipboardOwners.back();
    Action();
    // The owner's end is the sign of the takeover. What is tested is whether a status came within
    // the time, not its value, so a status of 0 counts as ended.
    if (!Owner.WaitFor(15s))
        throw std::runtime_error("the program did not put anything on the clipboard");
}

std::string DesktopSession::ClipboardAfter(const std::function<void()>& Action) {
    ClipboardTakenOverBy(Action);
    return ReadClipboard();
}

std::string DesktopSession::ReadClipboard(const std::string& Target,
                                          std::chrono::milliseconds Timeout) const {
    std::vector<std::string> Argv = {"xclip", "-o", "-selection", "clipboard"};
    if (!Target.empty())
        Argv.insert(Argv.end(), {"-t", Target});
    const RunResult Read = RunTool(Argv, ToolEnv(), Timeout);
    if (Read.Status != 0)
        throw std::runtime_error("xclip could not read the clipboard" +
                                 (Target.empty() ? "" : " as " + Target) + ": " + Read.Err);
    return Read.Out;
}

std::string DesktopSession::Picture(const Rect& InClient) const {
    const Rect Client = ClientRect();
    const Rect OnScreen{Client.X + InClient.X, Client.Y + InClient.Y, InClient.Width,
                        InClient.Height};
    // Cropped from the root window, so anything lying over the program's window is in the picture
    // too.
    return Tool({"import", "-window", "root", "-crop", CropGeometry(OnScreen), "ppm:-"});
}

bool DesktopSession::WaitForPicture(const Rect& InClient,
                                    const std::function<bool(const std::string&)>& Accept) {
    // Accepted only if a second picture is identical, so that a window caught in the middle of
    // drawing is not taken for the final one; otherwise the next round starts afresh.
    return WaitUntil([&] {
        const std::string Seen = Picture(InClient);
        return Accept(Seen) && Picture(InClient) == Seen;
    });
}

void DesktopSession::SaveWindowPicture(const std::string& Path) const {
    fs::create_directories(fs::path(Path).parent_path());
    // Without +repage the saved picture would keep the crop's offset on the screen.
    Tool({"import", "-window", "root", "-crop", CropGeometry(FrameRect()), "+repage", Path});
}

void DesktopSession::Snapshot(const std::string& Name) {
    fs::create_directories(FFailureDir);
    char Number[8];
    // Two digits keep the files in the order they were taken: the first is "01-at-failure.png" if
    // named "at-failure".
    std::snprintf(Number, sizeof Number, "%02zu-", FSnapshots.size() + 1);
    const std::string Path = FFailureDir + "/" + Number + Name + ".png";
    Tool({"import", "-window", "root", Path});
    // Listed only after import succeeded, so TearDown names no picture that could not be taken.
    FSnapshots.push_back(Path);
}
