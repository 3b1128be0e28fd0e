#pragma once

#include "String.h"

// The system clipboard, as the program's code names it: Clipboard()->SetAsText(Text).
class TClipboard {
public:
    // Puts Text on the clipboard as plain text; the characters are shared, not copied.
    void SetAsText(const String& Text);
};

TClipboard* Clipboard();
