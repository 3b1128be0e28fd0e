/*
 * Gives each test its XDG folders and launches the installed program there, with an environment
 * built only from the values listed here and the test's ProgramEnv.
 */
#include "DesktopTest.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

void DesktopTest::SetUp() {
    DesktopSession::SetUp();
    for (const char* Sub : {"config", "data", "system-data", "system-config", "runtime"})
        fs::create_directories(SessionDir() + "/" + Sub);
    // The XDG specification wants the runtime folder open to its owner alone (0700);
    // create_directories leaves the mode to the umask.
    fs::permissions(SessionDir() + "/runtime", fs::perms::owner_all);
    // Needs the folders above, and must precede StartProgram, which reads the ProgramEnv it may
    // set.
    PrepareDesktop();
    StartProgram();
    Snapshot("started");
}

void DesktopTest::StartProgram() {
    const std::string Path = LOREM_FILLER_PROGRAM;
    if (!fs::exists(Path))
        throw std::runtime_error(Path + " is not there: the desktop tests start the test run's "
                                        "install of the build (the test install_for_tests)");
    ChildProcess::Options Start;
    Start.Argv = {Path};
    // What a fresh desktop session would give it, with XDG folders of its own.
    const std::string Session = SessionDir();
    Start.Env = {"DISPLAY=" + Display(),
                 "PATH=/usr/local/bin:/usr/bin:/bin",
                 "HOME=" + Session + "/home",
                 "LANG=C.UTF-8",
                 "XDG_CONFIG_HOME=" + ConfigHome(),
                 "XDG_DATA_HOME=" + DataHome(),
                 "XDG_CONFIG_DIRS=" + Session + "/system-config",
                 "XDG_DATA_DIRS=" + Session + "/system-data",
                 "XDG_CACHE_HOME=" + Session + "/cache",
                 "XDG_RUNTIME_DIR=" + Session + "/runtime"};
    // Applied last so that the test's entries win: WaylandSession's XDG_RUNTIME_DIR replaces the
    // session's "/runtime" one.
    Start.Env = WithVariables(Start.Env, ProgramEnv);
    ShowProgram(Start, "Lorem Filler");
}
