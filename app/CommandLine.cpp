/*
 * Turns the argument vector into one TCommandLine value and holds the texts that --help and
 * --version print. The first argument chooses the command; for --print and --copy the amount comes
 * from the same argument or the next one, and anything left over is an error. Nothing here prints
 * or exits: a failure comes back as a value whose Command is Error, which main writes to stderr
 * before it returns the exit status.
 */
#include "CommandLine.h"

#include <limits>
#include <string_view>

namespace {

const char* const Program = "lorem-filler";

// The message ends without a line break, since main adds one when it prints it.
TCommandLine Error(const std::string& What) {
    return {TCommand::Error, 0,
            std::string(Program) + ": " + What + "; see '" + Program + " --help'"};
}

// A plain decimal number of characters: digits only, at most 2,147,483,647.
bool ReadAmount(std::string_view Text, std::int32_t& Amount) {
    if (Text.empty())
        return false;
    std::int64_t Value = 0;
    for (char C : Text) {
        if (C < '0' || C > '9')
            return false;
        Value = Value * 10 + (C - '0');
        // Tested after each digit, so Value is at most 2147483647 before the next multiplication
        // and 64 bits hold the result however long the text is: 2147483648 fails at its tenth
        // digit. Leading zeros pass, so 007 gives 7.
        if (Value > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    Amount = std::int32_t(Value);
    return true;
}

} // namespace

TCommandLine ParseCommandLine(int Argc, const char* const* Argv) {
    // Without an argument the default value stands, whose Command is Window.
    if (Argc < 2)
        return {};
    const std::string_view Argument = Argv[1];
    TCommandLine Result;
    // The index of the first argument not yet consumed; it becomes 3 when the number is taken from
    // Argv[2].
    int Used = 2;
    if (Argument == "--help") {
        Result.Command = TCommand::Help;
    } else if (Argument == "--version") {
        Result.Command = TCommand::Version;
    } else {
        // --print N, --print=N, and the same for --copy.
        const std::string_view Name = Argument.substr(0, Argument.find('='));
        if (Name == "--print")
            Result.Command = TCommand::Print;
        else if (Name == "--copy")
            Result.Command = TCommand::Copy;
        else if (Argument.starts_with('-'))
            return Error("unknown option '" + std::string(Argument) + "'");
        else
            return Error("unexpected argument '" + std::string(Argument) + "'");
        std::string_view Number;
        // Name is shorter than Argument only if there is an '='. For --print=500 Name has 7
        // characters and Number starts at index 8, giving 500. For --print= Number is empty and
        // ReadAmount refuses it; the next argument is not tried.
        if (Name.size() < Argument.size()) {
            Number = Argument.substr(Name.size() + 1);
        } else if (Argc > 2) {
            Number = Argv[2];
            Used = 3;
        } else {
            return Error("option '" + std::string(Name) +
                         "' needs a number of characters, from 0 to 2147483647");
        }
        if (!ReadAmount(Number, Result.Amount))
            return Error("option '" + std::string(Name) + "' needs a number of characters from 0 " +
                         "to 2147483647, not '" + std::string(Number) + "'");
    }
    // This holds for --help and --version too. With --print 5 6, Argc is 4 and Used is 3, so the
    // message names 6.
    if (Argc > Used)
        return Error("unexpected argument '" + std::string(Argv[Used]) + "'");
    return Result;
}

std::string UsageText() {
    return "Usage: lorem-filler [OPTION]\n"
           "Produces placeholder text: exactly the number of characters asked for, of a fixed\n"
           "Latin text repeated end to end, ending in a period. Without an option it opens its\n"
           "window, which shows the text and puts it on the clipboard.\n"
           "\n"
           "  --print N      write N characters of the text to standard output\n"
           "  --copy N       put N characters of the text on the clipboard without opening the\n"
           "                 window, and return; the text stays there until another program\n"
           "                 takes the clipboard (needs an X display, or a Wayland compositor\n"
           "                 that lets a program without a window keep the clipboard)\n"
           "  --help         show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "N is a whole number from 0 to 2147483647. With 0, --print writes nothing and\n"
           "--copy leaves the clipboard as it is, as the window's Generate does.\n"
           "\n"
           "Exit status: 0 when done, 1 without a display (the window and --copy) or when the\n"
           "text cannot be written, 2 for a command line it does not understand.\n"
           "\n"
           "Report bugs to: <" LOREM_BUGS_URL ">\n"
           "Lorem Filler home page: <" LOREM_HOMEPAGE ">\n";
}

std::string VersionText() {
    return "Lorem Filler " LOREM_VERSION "\n"
           "Copyright (C) " LOREM_COPYRIGHT "\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
