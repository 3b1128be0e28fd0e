#pragma once

// The one way this process starts another program on Linux: posix_spawn, from a go-between that
// ends at once, so that the program is never this process's child (nor its zombie). The program
// runs in a session of its own (what our terminal or process group is sent does not reach it),
// with no signal blocked or ignored, the descriptors it is given and no other of ours, in the
// working folder it is given.
//
// Its environment is this process's, without what this process set for its own libraries alone
// (SetOwnEnvironment): the Qt widget set tells the libraries that no session bus runs where none
// does, which is no word for the programs it starts.

#include <string>
#include <vector>

struct TDetachedStart {
    std::string Path;
    std::vector<std::string> Argv; // its name first
    std::string Directory;         // the working folder; empty: this process's
    // The started program's descriptors from 0 on: each one of ours, at its own number (and
    // then open across exec) or at a number above all of these (close-on-exec, as it may be),
    // or -1 for /dev/null.
    std::vector<int> Descriptors = {0, 1, 2};
};

// 0 once the program has started, or the error that kept it from starting (errno's numbers).
int StartDetached(const TDetachedStart& Start);

// Sets Name to Value in this process's environment, for its own libraries alone: programs it
// starts get the environment without it as long as it holds that value.
void SetOwnEnvironment(const char* Name, const char* Value);

// The path of the file at RelativePath from the program's folder, as the program was started
// (/proc/self/exe): the program's parts and helpers are installed, and built, beside it. Empty
// where that cannot be read.
std::string PathBesideProgram(const std::string& RelativePath);
