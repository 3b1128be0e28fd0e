#include "uF_lorem.h"

#ifndef _WIN32
#include "Clipbrd.h"
#include "CommandLine.h"
#include "FillText.h"
#include "SourceText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The text from one block of a few dozen kilobytes, written straight to the descriptor in
// writes of 8 KiB: a pipe moves those about twice as fast as writes of its own size or more,
// which leave the reader waiting while the writer fills the pipe.
int PrintFillText(std::int32_t Amount) {
    const bool Written =
        ForEachFillTextPiece(SourceText, Amount, 1 << 16, [](std::string_view Piece) {
            while (!Piece.empty()) {
                const ssize_t Put =
                    write(STDOUT_FILENO, Piece.data(), std::min<std::size_t>(Piece.size(), 8192));
                if (Put < 0 && errno != EINTR)
                    return false;
                if (Put > 0)
                    Piece.remove_prefix(std::size_t(Put));
            }
            return true;
        });
    if (Written)
        return 0;
    std::fprintf(stderr, "lorem-filler: cannot write the text: %s\n", std::strerror(errno));
    return 1;
}

} // namespace
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
    // The options are read before the widget set opens a display.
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
        return PrintFillText(Options.Amount);
    case TCommand::Copy: {
        // The text goes on the clipboard as Generate puts it there (nothing for 0), and the
        // program ends as after Exit, which leaves it there for other programs.
        Application->Initialize(argc, argv);
        Application->SetTitle("Lorem Filler");
        // Where only a window may hold the clipboard, nothing would be left on it.
        if (const std::string Why = Clipboard()->WhyNotKeptAfterEnd(); !Why.empty()) {
            std::fprintf(stderr, "lorem-filler: %s\n", Why.c_str());
            Application->Finalize();
            return 1;
        }
        if (const String Text = GenerateFillText(SourceText, Options.Amount); !Text.IsEmpty())
            Clipboard()->SetAsText(Text);
        Application->Run();
        return 0;
    }
    case TCommand::Window:
        break;
    }
#endif
    Application->Initialize(argc, argv);
    Application->SetTitle("Lorem Filler");
    Application->CreateForm(frmLorem);
    Application->Run();
    return 0;
}
