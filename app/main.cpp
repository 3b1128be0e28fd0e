#include "WindowProgram.h"

#ifndef _WIN32
#include "CommandLine.h"
#include "DesktopClipboard.h"
#include "FillTextOutput.h"
#include "ProgramPart.h"
#include "SourceText.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    return LoremFillerWindow(argc, argv);
#else
    // The options are answered before anything of the window's toolkit is loaded.
    const TCommandLine Options = ParseCommandLine(argc, argv);
    switch (Options.Command) {
    case TCommand::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case TCommand::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case TCommand::Error:
        std::fprintf(stderr, "%s\n", Options.Error.c_str());
        return UsageErrorStatus;
    case TCommand::Print:
        try {
            WriteFillText(STDOUT_FILENO, SourceText, Options.Amount);
            return 0;
        } catch (const std::system_error& Error) {
            std::fprintf(stderr, "lorem-filler: cannot write the text: %s\n",
                         std::strerror(Error.code().value()));
            return 1;
        }
    case TCommand::Copy:
        // The text goes on the clipboard as Generate puts it there (nothing for 0), and stays
        // there as after Exit.
        try {
            KeepFillTextOnClipboard(SourceText, Options.Amount);
            return 0;
        } catch (const std::bad_alloc&) {
            std::fputs("lorem-filler: out of memory for the text\n", stderr);
        } catch (const std::exception& Error) {
            std::fprintf(stderr, "lorem-filler: %s\n", Error.what());
        }
        return 1;
    case TCommand::Window:
        break;
    }
    return RunProgramPart(LOREM_WINDOW_PART, "LoremFillerWindow", argc, argv);
#endif
}
