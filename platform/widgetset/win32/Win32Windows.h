#pragma once

// The Win32 widget set's windows as Win32 code beside it reaches them, beyond the widget-set
// interface: the message loop's step and the window behind a handle.

#include "WidgetSet.h"

#include <windows.h>

// As the message loop does: handles every message waiting, the keyboard as the window's own
// dialog keys (Tab, access keys, Enter) first.
void Win32ProcessMessages();
// The outer window of a handle of this widget set; nullptr for none.
HWND Win32Window(const TWSControl* Handle);
