#pragma once

// Inside the platform layer only: the system clipboard as plain text.

#include <QByteArray>

// Owns the clipboard with Text as plain text; the bytes are shared, not copied.
void SetClipboardText(const QByteArray& Text);
