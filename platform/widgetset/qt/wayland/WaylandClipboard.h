#pragma once

// Inside the Qt widget set only: the clipboard natively on Wayland. Where the compositor offers
// data-control, the program holds the selection itself on a connection of its own, serving
// every reader from the shared bytes as the X selection server does, and hands it to its keeper
// at the end; elsewhere only a window with focus may hold it, which Qt's clipboard does.

#include "String.h"
#include "WidgetSet.h"

// Whether Qt runs on Wayland.
bool OnWayland();

// Owns the seat's selection with Text where the compositor lets the program hold it; false
// where it does not (Qt's clipboard is then the way). An error while serving goes to
// Application, when there is one.
bool SetWaylandClipboardText(const String& Text, TWSApplicationEvents* Application);

// Why the text cannot stay on the clipboard after the program's end; empty where it can.
std::string WaylandClipboardRefusal();

// At the program's end: what the program owns stays with the keeper.
void KeepWaylandClipboardAfterExit();
