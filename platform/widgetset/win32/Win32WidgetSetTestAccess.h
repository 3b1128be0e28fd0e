#pragma once

// For the Win32 widget set's tests and benchmarks only: what they reach inside it beyond the
// widget-set interface.

#include "WidgetSet.h"

#include <windows.h>

// As the message loop does: handles every message waiting, the keyboard as the window's own
// dialog keys (Tab, access keys, Enter) first.
void Win32ProcessMessages();
// The outer window of a handle of this widget set; nullptr for none.
HWND Win32Window(const TWSControl* Handle);
