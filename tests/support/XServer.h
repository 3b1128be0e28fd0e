#pragma once

#include "ChildProcess.h"

#include <string>
#include <vector>

// An X server (Xvfb) of the caller's own, with a screen of 1280 x 1024 at 24 bits, on a
// display it picks free itself; Options are added to its command line (-noreset keeps it
// from resetting when its last client leaves) and its messages go to LogPath. Display is set
// to its name, such as ":3". Throws, with what the server said, if it does not start.
ChildProcess StartXvfb(const std::vector<std::string>& Options, const std::string& LogPath,
                       std::string& Display);

// The PATH of this process, or the system's where it has none, for the programs it starts.
std::string InheritedPath();
