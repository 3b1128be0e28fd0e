#include "uF_lorem.h"

#ifndef _WIN32
#include "Clipbrd.h"
#include "CommandLine.h"
#include "FillText.h"
#include "SourceText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The text in pieces of about a megabyte: the pipe takes them as fast as a reader reads, and
// no piece is the size of the whole text.
int PrintFillText(std::int32_t Amount) {
    const bool Written =
        ForEachFillTextPiece(SourceText, Amount, 1 << 20, [](std::string_view Piece) {
            return std::fwrite(Piece.data(), 1, Piece.size(), stdout) == Piece.size();
        });
    if (Written && std::fflush(stdout) == 0)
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
