#pragma once

#include "String.h"

#include <string>

// The system clipboard, as the program's code names it: Clipboard()->SetAsText(Text).
class TClipboard {
public:
    // Puts Text on the clipboard as plain text; the characters are shared, not copied.
    void SetAsText(const String& Text);
    // Why a text put there now would not stay after the program's end, in a few words; empty
    // where it would.
    std::string WhyNotKeptAfterEnd() const;
};

TClipboard* Clipboard();
