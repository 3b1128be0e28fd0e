#pragma once

// The clipboard's text kept for other programs after the program has ended.

#include "SelectionServer.h"

#include <vector>

// The process that keeps the clipboard: lorem-filler-keeper, a program of its own started
// afresh (never a copy of this threaded process), which maps the text's memory file rather than
// copying the text. It serves until another program takes the clipboard and its last reader has
// the text, or the X server goes away.
class TClipboardKeeper {
public:
    // The keeper of the display the program runs on, a program of that name beside the X one.
    explicit TClipboardKeeper(const char* Program = "lorem-filler-keeper")
        : FProgram(Program) {}
    ~TClipboardKeeper();
    TClipboardKeeper(const TClipboardKeeper&) = delete;
    TClipboardKeeper& operator=(const TClipboardKeeper&) = delete;

    // Starts the keeper with Text to take the selection with, or with none to only finish
    // transfers; false when it could not be started.
    bool Start(const TSelectionServer::TText* Text);
    // Readable once the keeper has answered.
    int Socket() const { return FSocket; }
    enum class TAnswer { None, Owns, DoesNotOwn, Failed };
    // What the keeper answered, if it has: whether it owns the selection, or that it ended.
    TAnswer Answer();
    // The keeper goes on with Transfers; this is the last it is told.
    void PassTransfers(const std::vector<TSelectionServer::TRunning>& Transfers);

private:
    const char* FProgram;
    int FSocket = -1;
};
