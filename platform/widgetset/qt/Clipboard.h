#pragma once

// Inside the Qt widget set only: the system clipboard as plain text.

#include "String.h"
#include "WidgetSet.h"

#include <string>

// Owns the clipboard with Text as plain text. The characters are shared, not copied: the
// clipboard keeps Text for as long as it holds it. An error while serving other programs
// goes to Application, when there is one.
void SetClipboardText(const String& Text, TWSApplicationEvents* Application = nullptr);

// An error while serving the clipboard, for Application once Qt's event loop is back from the
// event at hand (no exception may cross the loop): the standard error box then.
void ReportLater(TWSApplicationEvents* Application, std::exception_ptr Error);

// Why the text cannot stay on the clipboard after the program's end on this display; empty
// where it can.
std::string ClipboardRefusal();

// At the end of the program: what it owns on the clipboard stays there for other programs, kept
// by a process of its own, which also finishes the transfers still running; the program ends
// without waiting for any reader or clipboard manager.
void KeepClipboardAfterExit();
