#pragma once

// The desktop that the tests and the benchmarks start programs on: an X server of their own
// (XServer.h) and a window manager on it, openbox unless another is named.

#include "ChildProcess.h"

#include <string>
#include <vector>

struct TWindowManager {
    std::vector<std::string> Command = {"openbox", "--sm-disable"};
    // A configuration file, relative to the XDG config folder it is given, or to its home
    // folder where the name begins with "~/"; none when empty.
    std::string ConfigFile, ConfigText;
};

// Starts Manager on Display with home, XDG config and cache folders under Folder (home,
// wm-config, cache), its output in LogPath, and waits until it announces itself on the root
// window (_NET_SUPPORTING_WM_CHECK). Throws, with what it said, when it does not.
ChildProcess StartWindowManager(const TWindowManager& Manager, const std::string& Display,
                                const std::string& Folder, const std::string& LogPath);
