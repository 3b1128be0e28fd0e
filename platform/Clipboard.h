#pragma once

// Inside the platform layer only: the system clipboard as plain text.

#include <QByteArray>

// Owns the clipboard with the Length bytes of Text from Start as plain text. They are shared,
// not copied: Text stays alive for as long as the clipboard holds them.
void SetClipboardText(const QByteArray& Text, qsizetype Start, qsizetype Length);

// At the end of the program: what it owns on the clipboard stays there for other programs,
// and the program ends without waiting for anyone.
void KeepClipboardAfterExit();
