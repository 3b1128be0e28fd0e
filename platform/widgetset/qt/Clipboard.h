#pragma once

// Inside the Qt widget set only: the system clipboard as plain text.

#include "String.h"

// Owns the clipboard with Text as plain text; the characters are shared, not copied.
void SetClipboardText(const String& Text);
