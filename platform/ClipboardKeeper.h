#pragma once

// Inside the platform layer only: the clipboard's text kept for other programs after the
// program has ended, as the system the program was first written for keeps it.

#include <cstddef>

// Starts a process that takes the CLIPBOARD selection over with the Size bytes at Data and
// serves it until another program takes it or the X server goes away. The process is a copy of
// this one, so the bytes are shared with it, not copied. True once it owns the selection.
bool KeepClipboardInChild(const char* Data, std::size_t Size);
