#pragma once

#include <cstdint>
#include <string>

// What the Linux program's command line asks for. It is read before any display is opened,
// so that every option but --copy works without one.
enum class TCommand { Window, Help, Version, Print, Copy, Error };

struct TCommandLine {
    TCommand Command = TCommand::Window;
    // The number of characters for Print and Copy.
    std::int32_t Amount = 0;
    // For Error: one line naming the argument at fault and pointing to --help.
    std::string Error;
};

TCommandLine ParseCommandLine(int Argc, const char* const* Argv);

// What --help and --version print.
std::string UsageText();
std::string VersionText();

// The exit status of a command line that is not understood.
constexpr int UsageErrorStatus = 2;
