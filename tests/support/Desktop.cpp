/*
 * Prepares a private home for a window manager, starts it and returns its process once it is
 * ready. StartWindowManager opens its own X connection and interns the atom before the start, so
 * that Announced can then be polled over that connection. When the wait fails, the exception
 * carries the log and the local ChildProcess stops the program as it goes out of scope.
 */
#include "Desktop.h"

#include "Files.h"
#include "Wait.h"
#include "XServer.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Whether a window manager has put its check window on the root window.
bool Announced(xcb_connection_t* Connection, xcb_window_t Root, xcb_atom_t Check) {
    // One 32-bit unit is requested, so a property that is set gives 4 bytes; an unset one gives a
    // reply of length 0.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Reply(
        xcb_get_property_reply(
            Connection, xcb_get_property(Connection, false, Root, Check, XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    return Reply && xcb_get_property_value_length(Reply.get()) == 4;
}

} // namespace

ChildProcess StartWindowManager(const TWindowManager& Manager, const std::string& Display,
                                const std::string& Folder, const std::string& LogPath) {
    for (const char* Sub : {"home", "wm-config", "cache"})
        fs::create_directories(Folder + "/" + Sub);
    if (!Manager.ConfigFile.empty()) {
        const std::string& Name = Manager.ConfigFile;
        // With the Folder /tmp/t, "~/.rc" lands in /tmp/t/home/.rc and "a/rc" in
        // /tmp/t/wm-config/a/rc.
        WriteFile(Name.rfind("~/", 0) == 0 ? Folder + "/home/" + Name.substr(2)
                                           : Folder + "/wm-config/" + Name,
                  Manager.ConfigText);
    }
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> Connection(
        xcb_connect(Display.c_str(), nullptr), &xcb_disconnect);
    // xcb_connect returns an object even on failure, so only this check tells.
    if (xcb_connection_has_error(Connection.get()))
        throw std::runtime_error("cannot connect to the X server on " + Display);
    const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection.get())).data->root;
    const char Name[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Check(
        xcb_intern_atom_reply(Connection.get(),
                              xcb_intern_atom(Connection.get(), false, sizeof Name - 1, Name),
                              nullptr),
        &std::free);
    if (!Check)
        throw std::runtime_error("the X server on " + Display + " gave no atom");

    ChildProcess::Options Start;
    Start.Argv = Manager.Command;
    // This is the whole environment: no other variable of the test process reaches the manager.
    Start.Env = {"DISPLAY=" + Display,
                 "PATH=" + InheritedPath(),
                 "HOME=" + Folder + "/home",
                 "XDG_CONFIG_HOME=" + Folder + "/wm-config",
                 "XDG_CACHE_HOME=" + Folder + "/cache",
                 "LANG=C.UTF-8"};
    Start.StdoutPath = Start.StderrPath = LogPath;
    ChildProcess Started(Start);
    // The wait also ends early when the program does, hence the second Running test: a manager
    // that has exited counts as failed.
    if (!WaitUntil(
            [&] { return !Started.Running() || Announced(Connection.get(), Root, Check->atom); }) ||
        !Started.Running())
        throw std::runtime_error(Manager.Command.at(0) + " did not start:\n" + ReadFile(LogPath));
    return Started;
}
